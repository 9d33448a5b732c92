#include "qt/Accessible.h"

#include <QAccessibleWidget>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <memory>

#include "core/Texts.h"
#include "qt/TForm1.h"

namespace
{

// A caption as read, without the ampersand that marks its mnemonic ("&&" is one ampersand).
QString WithoutMnemonic(const QString &Caption)
{
    QString Read;
    for (qsizetype I = 0; I < Caption.size(); ++I) {
        if (Caption.at(I) == QLatin1Char('&')) {
            if (++I == Caption.size())
                break;
        }
        Read += Caption.at(I);
    }
    return Read;
}

// One tab of a tab bar. Qt's own reports the focus on the current tab whether or not the bar has
// it, so that a screen reader's "where am I" always named the tab.
class TTabAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TTabAccessible(QTabBar *Bar, int Index) : FBar(Bar), FIndex(Index) {}

    int Index() const { return FIndex; }

    void *interface_cast(QAccessible::InterfaceType Type) override
    {
        return Type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }
    bool isValid() const override { return FBar && FIndex < FBar->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return FBar ? FBar->window()->windowHandle() : nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State State;
        if (!isValid()) {
            State.invalid = true;
            return State;
        }
        State = parent()->state();
        const bool Current = FIndex == FBar->currentIndex();
        State.focused = Current && FBar->hasFocus();
        State.selectable = true;
        State.selected = Current;
        State.invisible = State.invisible || !FBar->isTabVisible(FIndex);
        return State;
    }
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect Tab = FBar->tabRect(FIndex);
        return QRect(FBar->mapToGlobal(Tab.topLeft()), Tab.size());
    }
    QString text(QAccessible::Text Kind) const override
    {
        if (!isValid())
            return QString();
        switch (Kind) {
        case QAccessible::Name: {
            const QString Name = FBar->accessibleTabName(FIndex);
            return Name.isEmpty() ? WithoutMnemonic(FBar->tabText(FIndex)) : Name;
        }
        case QAccessible::Description:
            return FBar->tabToolTip(FIndex);
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(FBar.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &Action) override
    {
        if (isValid() && Action == pressAction())
            FBar->setCurrentIndex(FIndex);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QTabBar> FBar;
    int FIndex;
};

// The tab bar, whose children are its tabs. Its scroll buttons, which two tabs never need, are
// left out.
class TTabBarAccessible final : public QAccessibleWidget
{
public:
    explicit TTabBarAccessible(QTabBar *Bar) : QAccessibleWidget(Bar, QAccessible::PageTabList) {}
    ~TTabBarAccessible() override
    {
        for (const QAccessible::Id Id : std::as_const(FTabs))
            QAccessible::deleteAccessibleInterface(Id);
    }

    int childCount() const override { return Bar()->count(); }
    QAccessibleInterface *child(int Index) const override
    {
        if (Index < 0 || Index >= Bar()->count())
            return nullptr;
        if (const QAccessible::Id Id = FTabs.value(Index))
            return QAccessible::accessibleInterface(Id);
        auto *Tab = new TTabAccessible(Bar(), Index);
        FTabs.insert(Index, QAccessible::registerAccessibleInterface(Tab));
        return Tab;
    }
    int indexOfChild(const QAccessibleInterface *Child) const override
    {
        if (!Child || Child->role() != QAccessible::PageTab || Child->parent() != this)
            return -1;
        return static_cast<const TTabAccessible *>(Child)->Index();
    }
    QAccessibleInterface *childAt(int X, int Y) const override
    {
        const int Index = Bar()->tabAt(Bar()->mapFromGlobal(QPoint(X, Y)));
        return Index < 0 ? nullptr : child(Index);
    }
    QAccessibleInterface *focusChild() const override
    {
        return Bar()->hasFocus() ? child(Bar()->currentIndex()) : nullptr;
    }
    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Name && Bar()->currentIndex() >= 0)
            return child(Bar()->currentIndex())->text(Kind);
        return QAccessibleWidget::text(Kind);
    }

private:
    QTabBar *Bar() const { return static_cast<QTabBar *>(object()); }
    mutable QHash<int, QAccessible::Id> FTabs;
};

// A label that offers its text as text, not only as its name: a screen reader's review reads
// text again each time it is asked, a name as it was when the review began. The running time
// and the clock are read as they are now. No text change is announced: nothing is said per tick.
class TLabelAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TLabelAccessible(QLabel *Label) : QAccessibleWidget(Label, QAccessible::StaticText) {}

    void *interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(Type);
    }
    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Name && Label()->accessibleName().isEmpty())
            return Label()->text();
        return QAccessibleWidget::text(Kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State State = QAccessibleWidget::state();
        State.readOnly = true;
        return State;
    }

    void selection(int, int *Start, int *End) const override { *Start = *End = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int Start, int End) const override
    {
        const QString All = Label()->text();
        Start = qBound(0, Start, int(All.size()));
        End = End < 0 ? int(All.size()) : qBound(Start, End, int(All.size()));
        return All.mid(Start, End - Start);
    }
    int characterCount() const override { return int(Label()->text().size()); }
    QRect characterRect(int Offset) const override
    {
        const QString All = Label()->text();
        if (Offset < 0 || Offset >= All.size())
            return QRect();
        const QFontMetrics Metrics(Label()->font());
        const QRect Area = Label()->contentsRect();
        const int Width = Metrics.horizontalAdvance(All);
        const Qt::Alignment Align =
            QStyle::visualAlignment(Label()->layoutDirection(), Label()->alignment());
        int X = Area.left();
        if (Align & Qt::AlignHCenter)
            X += (Area.width() - Width) / 2;
        else if (Align & Qt::AlignRight)
            X = Area.right() + 1 - Width;
        int Y = Area.top();
        if (Align & Qt::AlignVCenter)
            Y += (Area.height() - Metrics.height()) / 2;
        else if (Align & Qt::AlignBottom)
            Y = Area.bottom() + 1 - Metrics.height();
        X += Metrics.horizontalAdvance(All.left(Offset));
        const QRect Char(X, Y, qMax(1, Metrics.horizontalAdvance(All.at(Offset))),
                         Metrics.height());
        return QRect(Label()->mapToGlobal(Char.topLeft()), Char.size());
    }
    int offsetAtPoint(const QPoint &Point) const override
    {
        for (int I = 0; I < characterCount(); ++I)
            if (characterRect(I).contains(Point))
                return I;
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *Start, int *End) const override
    {
        *Start = 0;
        *End = characterCount();
        return QString();
    }

private:
    QLabel *Label() const { return static_cast<QLabel *>(widget()); }
};

class TAnnouncementAccessible final : public QAccessibleWidget
{
public:
    explicit TAnnouncementAccessible(TAnnouncement *Widget)
        : QAccessibleWidget(Widget, QAccessible::Notification)
    {
    }
    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Name)
            return static_cast<TAnnouncement *>(widget())->Message();
        return QAccessibleWidget::text(Kind);
    }
};

} // namespace

QAccessibleInterface *WindowAccessible(const QString &ClassName, QObject *Object)
{
    // Only a plain QFrame, and the tab widget's stack of pages, which Qt calls a layered pane:
    // Qt's other classes derived from QFrame (labels, the log) keep their roles.
    if (ClassName == QLatin1String("QFrame") || ClassName == QLatin1String("QStackedWidget"))
        if (auto *Frame = qobject_cast<QFrame *>(Object))
            return new QAccessibleWidget(Frame, QAccessible::Pane);
    // Labels of text; one that names another control keeps Qt's interface, which says so.
    if (ClassName == QLatin1String("QLabel"))
        if (auto *Label = qobject_cast<QLabel *>(Object); Label && !Label->buddy())
            return new TLabelAccessible(Label);
    if (ClassName == QLatin1String("QTabBar"))
        if (auto *Bar = qobject_cast<QTabBar *>(Object))
            return new TTabBarAccessible(Bar);
    if (ClassName == QLatin1String(TAnnouncement::staticMetaObject.className()))
        if (auto *Announcement = qobject_cast<TAnnouncement *>(Object))
            return new TAnnouncementAccessible(Announcement);
    return nullptr;
}

void InstallWindowAccessible()
{
    static const bool Installed = [] {
        QAccessible::installFactory(WindowAccessible);
        return true;
    }();
    (void)Installed;
}

TAnnouncement::TAnnouncement(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("Announcement"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void TAnnouncement::Say(const QString &Message)
{
    // Hidden and shown again, so that even the same message is a new one.
    hide();
    FMessage = Message;
    show();
}

QString LapSpoken(qint64 Lap, const QString &Elapsed)
{
    return QStringLiteral("%1 %2: %3")
        .arg(QString::fromUtf8(Texts::BitBtn3), QString::number(Lap), Elapsed);
}

QString StopSpoken(const QString &Elapsed)
{
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(Texts::BitBtn2), Elapsed);
}

void AnnounceRuns(TForm1 &Form)
{
    auto *Said = new TAnnouncement(&Form);
    // After the stopwatch's own handlers, which were connected first: the line is written.
    auto Laps = std::make_shared<qint64>(0);
    QObject::connect(Form.BitBtn1, &QPushButton::clicked, Said, [Laps] { *Laps = 0; });
    QObject::connect(Form.BitBtn3, &QPushButton::clicked, Said, [&Form, Said, Laps] {
        // Lap while idle writes nothing.
        if (Form.Stopwatch.LapCount == *Laps)
            return;
        *Laps = Form.Stopwatch.LapCount;
        Said->Say(LapSpoken(*Laps, Form.LabelSec->text()));
    });
    QObject::connect(Form.BitBtn2, &QPushButton::clicked, Said,
                     [&Form, Said] { Said->Say(StopSpoken(Form.LabelSec->text())); });
    // A page with controls is read as the focus reaches them; one with only text, at once.
    QObject::connect(Form.TN1, &QTabWidget::currentChanged, Said, [&Form, Said](int Index) {
        const QWidget *Page = Form.TN1->widget(Index);
        if (!Page)
            return;
        QStringList Texts;
        for (const QWidget *Child : Page->findChildren<QWidget *>()) {
            if (Child->focusPolicy() & Qt::TabFocus)
                return;
            if (const auto *Label = qobject_cast<const QLabel *>(Child))
                Texts << Label->text();
        }
        if (!Texts.isEmpty())
            Said->Say(Texts.join(QLatin1Char(' ')));
    });
}
