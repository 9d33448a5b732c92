#include "qt/TForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "core/Contrast.h"
#include "core/Design.h"
#include "core/Enter.h"
#include "core/Texts.h"
#include "qt/Accessible.h"
#include "qt/AppTitle.h"
#include "qt/Log.h"
#include "qt/OnTop.h"
#include "qt/Placement.h"

TForm1 *Form1 = nullptr;

namespace
{

// The faces the form was drawn in, as their metric matches with Cyrillic, named directly. A family
// missing from Qt's font database (a foreign name, even one with a substitute) sends each load
// through fontconfig's sorted list of every installed font, once per family and script: tens of
// milliseconds at start where thousands of fonts are installed.
QString Family(const Design::TFont &Font)
{
    return Font.Fixed ? QStringLiteral("Liberation Mono") : QStringLiteral("Liberation Sans");
}

QFont MakeFont(const Design::TFont &Design)
{
    QFont Font(Family(Design));
    Font.setPixelSize(Design.Height);
    Font.setWeight(QFont::Weight(Design.Weight));
    return Font;
}

QColor Colour(TRgb Rgb)
{
    return QColor(Rgb.R, Rgb.G, Rgb.B);
}

QRect Rect(const TRect &Design)
{
    return QRect(Design.Left, Design.Top, Design.Width, Design.Height);
}

// A picture holds the enabled glyph at the left and the disabled one at the right, each as high
// as the picture; Design::PictureClear is transparent.
QIcon ButtonIcon(const QString &Resource)
{
    const QImage Strip(Resource);
    QIcon Icon;
    if (Strip.isNull())
        return Icon;
    const QColor Clear = Colour(Design::PictureClear);
    const int Side = Strip.height();
    const QIcon::Mode Modes[] = {QIcon::Normal, QIcon::Disabled};
    for (int I = 0; I < 2; ++I) {
        QImage Glyph = Strip.copy(I * Side, 0, Side, Side).convertToFormat(QImage::Format_ARGB32);
        for (int Y = 0; Y < Side; ++Y)
            for (int X = 0; X < Side; ++X)
                if (Glyph.pixelColor(X, Y) == Clear)
                    Glyph.setPixelColor(X, Y, Qt::transparent);
        Icon.addPixmap(QPixmap::fromImage(Glyph), Modes[I]);
    }
    return Icon;
}

// A panel with two bevels of one kind, as the classic two-pixel panel.
QFrame *Panel(QWidget *Parent, const char *Name, QFrame::Shadow Bevel)
{
    auto *Frame = new QFrame(Parent);
    Frame->setObjectName(QString::fromLatin1(Name));
    Frame->setFrameStyle(QFrame::Panel | Bevel);
    Frame->setLineWidth(2);
    return Frame;
}

QPushButton *Button(QWidget *Parent, const Design::TButtonDesign &Design)
{
    auto *Btn = new QPushButton(QString::fromUtf8(Design.Caption), Parent);
    const QString Name = QString::fromLatin1(Design.Name);
    Btn->setObjectName(Name);
    Btn->setGeometry(Rect(Design.Rect));
    Btn->setFont(MakeFont(Design::ButtonFont));
    Btn->setToolTip(QString::fromUtf8(Design.Hint));
    Btn->setIcon(ButtonIcon(QStringLiteral(":/") + Name + QStringLiteral(".bmp")));
    Btn->setIconSize(QSize(Design::PictureSide, Design::PictureSide));
    Btn->setDefault(Design.Default);
    return Btn;
}

// The child fills the group box below its caption, with the room the design leaves around it.
// The group box's own margins are dropped, so the place does not depend on the style.
void FillGroupBox(QGroupBox *Box, QWidget *Child, const TInset &Room)
{
    auto *Layout = new QVBoxLayout(Box);
    Layout->setContentsMargins(Room.Left, Room.Top, Room.Right, Room.Bottom);
    Layout->addWidget(Child);
    Box->setContentsMargins(0, 0, 0, 0);
}

QString Text(const char *Utf8)
{
    return QString::fromUtf8(Utf8);
}

QString AboutText()
{
    QStringList Lines;
    for (const std::string &Line : Texts::AboutLines(STOPWATCH_VERSION))
        Lines << QString::fromStdString(Line);
    return Lines.join(QLatin1Char('\n'));
}

// The virtual-key codes of the keys the stopwatch's key handler acts on, by Qt's key. Every other
// key, whatever its Qt code or character, is one the handler has no name for.
struct TKeyRow {
    Qt::Key Key;
    uint16_t VirtualKey;
};
constexpr TKeyRow KeyTable[] = {
    {Qt::Key_Escape, KeyEscape},
    {Qt::Key_F5, KeyF5},
};
// Not a virtual-key code, and never 0, which would mean "consumed".
constexpr uint16_t KeyUnnamed = 0xFFFF;

uint16_t VirtualKey(int Key)
{
    for (const TKeyRow &Row : KeyTable)
        if (Row.Key == Key)
            return Row.VirtualKey;
    return KeyUnnamed;
}

} // namespace

TForm1::TForm1(const TClocks &Clocks, const TRegionalText &Regional, QWidget *Parent)
    : QWidget(Parent), Stopwatch(*this, Clocks, Regional)
{
    Form1 = this;
    SetUpWindow();

    auto *FormLayout = new QVBoxLayout(this);
    FormLayout->setContentsMargins(0, 0, 0, 0);
    FormLayout->setSpacing(0);
    // Tab order follows creation: the tabs, the buttons, the log, then the status strip.
    TN1 = new QTabWidget(this);
    TN1->setObjectName(QStringLiteral("TN1"));
    FormLayout->addWidget(TN1, 1);
    TN1->addTab(CreateWorkPage(), Text(Texts::PageWork));
    TN1->addTab(CreateSettingsPage(), Text(Texts::PageSettings));
    CreateStrip(FormLayout);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setTimerType(Qt::PreciseTimer);

    Wire();
    resize(Design::Client.Width, Design::Client.Height);
    PlaceOnScreen();
    WatchScreens();
    BitBtn1->setFocus();
    Stopwatch.FormCreate();
}

void TForm1::SetUpWindow()
{
    // Before any control is asked for its accessible interface.
    InstallWindowAccessible();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Text(Texts::FormCaption));
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON.ico")));
    // The form's font comes first so that every control inherits it as it is created.
    setFont(MakeFont(Design::FormFont));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The controls are placed for left-to-right reading, some by hand; a mirrored layout (Qt's
    // -reverse, a right-to-left translation) would move only the laid-out ones onto the others.
    setLayoutDirection(Qt::LeftToRight);
}

QWidget *TForm1::CreateWorkPage()
{
    // Page 0, the stopwatch itself.
    auto *Work = new QWidget(TN1);
    auto *WorkLayout = new QHBoxLayout(Work);
    WorkLayout->setContentsMargins(0, 0, 0, 0);
    WorkLayout->setSpacing(0);
    Panel2 = Panel(Work, "Panel2", QFrame::Raised);
    Panel2->setFixedWidth(Design::Panel2.Width);
    WorkLayout->addWidget(Panel2);
    CreateButtons();

    Panel3 = Panel(Work, "Panel3", QFrame::Sunken);
    WorkLayout->addWidget(Panel3, 1);
    auto *Panel3Layout = new QVBoxLayout(Panel3);
    Panel3Layout->setContentsMargins(0, 0, 0, 0);
    Panel3Layout->setSpacing(0);
    CreateDisplay(Panel3Layout);
    CreateLog(Panel3Layout);
    return Work;
}

void TForm1::CreateButtons()
{
    for (std::size_t I = 0; I < Design::ButtonCount; ++I)
        BitBtns[I] = Button(Panel2, Design::Buttons[I]);
    BitBtn1 = BitBtns[Design::ButtonIndex(TButton::Start)];
    BitBtn2 = BitBtns[Design::ButtonIndex(TButton::Stop)];
    BitBtn3 = BitBtns[Design::ButtonIndex(TButton::Lap)];
}

void TForm1::CreateDisplay(QVBoxLayout *Panel3Layout)
{
    GroupBox1 = new QGroupBox(Text(Texts::GroupBox1), Panel3);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedHeight(Design::GroupBox1.Height);
    Panel3Layout->addWidget(GroupBox1);
    LabelSec = new QLabel(Text(Texts::LabelSec), GroupBox1);
    LabelSec->setObjectName(QStringLiteral("LabelSec"));
    LabelSec->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabelSec->setFont(MakeFont(Design::LabelSecFont));
    LabelSec->setAutoFillBackground(true);
    QPalette Colours = LabelSec->palette();
    Colours.setColor(QPalette::Window, Colour(Design::LabelSecBack));
    Colours.setColor(QPalette::WindowText, Colour(Design::LabelSecText));
    LabelSec->setPalette(Colours);
    // Placed by hand where the group box's layout would put it: the text changes on every tick,
    // and in a layout each change is passed up as a geometry change that lays out and repaints
    // the whole page.
    GroupBox1->setContentsMargins(0, 0, 0, 0);
}

void TForm1::CreateLog(QVBoxLayout *Panel3Layout)
{
    GroupBox2 = new QGroupBox(Text(Texts::GroupBox2), Panel3);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Panel3Layout->addWidget(GroupBox2, 1);
    Memo1 = new TLogEdit(GroupBox2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(MakeFont(Design::Memo1Font));
    ColourLog();
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setTabChangesFocus(true); // Tab moves on, as in every other control of the window
    Memo1->setPlainText(AboutText());
    // The log shrinks with the window; it must not hold the window above its design size.
    Memo1->setMinimumSize(1, 1);
    FillGroupBox(GroupBox2, Memo1, Inset(Design::GroupBox2, Design::Memo1));
}

QWidget *TForm1::CreateSettingsPage()
{
    // Page 1, a placeholder: there is nothing to set.
    auto *Settings = new QWidget(TN1);
    auto *SettingsLayout = new QVBoxLayout(Settings);
    SettingsLayout->setContentsMargins(0, 0, 0, 0);
    Panel4 = new QLabel(Text(Texts::Panel4), Settings);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel4->setLineWidth(1);
    Panel4->setAlignment(Qt::AlignCenter);
    Panel4->setFont(MakeFont(Design::Panel4Font));
    SettingsLayout->addWidget(Panel4);
    return Settings;
}

void TForm1::CreateStrip(QVBoxLayout *FormLayout)
{
    Panel1 = Panel(this, "Panel1", QFrame::Sunken);
    Panel1->setFixedHeight(Design::Panel1.Height);
    FormLayout->addWidget(Panel1);
    CheckBox1 = new QCheckBox(Text(Texts::CheckBox1), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(Rect(Design::CheckBox1));
    CheckBox1->setChecked(true);
    LabelTime = new QLabel(Text(Texts::LabelTime), Panel1);
    LabelTime->setObjectName(QStringLiteral("LabelTime"));
    LabelTime->setFixedHeight(Design::LabelTime.Height);
    // As wide as its text, on one line; a text wider than the strip neither widens the window nor
    // wraps: the label shrinks to the strip and its right-aligned text is cut at the left.
    LabelTime->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    LabelTime->setMinimumWidth(1);
    LabelTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only the clock text is laid out: it keeps to the right edge and grows to the left.
    auto *StripLayout = new QHBoxLayout(Panel1);
    StripLayout->setContentsMargins(0, 0, 0, 0);
    StripLayout->addStretch(1);
    StripLayout->addWidget(LabelTime, 0, Qt::AlignTop);
}

void TForm1::Wire()
{
    connect(Timer1, &QTimer::timeout, this, [this] { Stopwatch.Timer1Timer(); });
    for (std::size_t I = 0; I < Design::ButtonCount; ++I)
        connect(BitBtns[I], &QPushButton::clicked, this,
                [this, OnClick = Design::Buttons[I].OnClick] { (Stopwatch.*OnClick)(); });
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm1::CheckBox1Click);
    AnnounceRuns(*this);
    connect(&TAppTitle::Instance(), &TAppTitle::TitleChanged, this, &QWidget::setWindowIconText);
    setWindowIconText(TAppTitle::Instance().Title());
    // Key preview: the window sees each key before the control that has the focus.
    qApp->installEventFilter(this);
}

void TForm1::WatchScreens()
{
    // Only the window's own screen: a window the user left across two screens stays there.
    const auto WatchScreen = [this](QScreen *Screen) {
        connect(Screen, &QScreen::availableGeometryChanged, this, [this, Screen] {
            if (screen() == Screen)
                KeepReachable();
        });
    };
    for (QScreen *Screen : QGuiApplication::screens())
        WatchScreen(Screen);
    connect(qApp, &QGuiApplication::screenAdded, this, WatchScreen);
    // Queued: Qt gives the window its new screen after telling of the removal.
    connect(qApp, &QGuiApplication::screenRemoved, this, &TForm1::KeepReachable,
            Qt::QueuedConnection);
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::SetLabelSec(const std::string &Text)
{
    LabelSec->setText(QString::fromStdString(Text));
}

std::string TForm1::LabelSecText() const
{
    return LabelSec->text().toStdString();
}

void TForm1::SetLabelTime(const std::string &Text)
{
    LabelTime->setText(QString::fromStdString(Text));
}

void TForm1::LogAppend(const std::string &Line)
{
    static_cast<TLogEdit *>(Memo1)->AppendLine(QString::fromStdString(Line));
}

void TForm1::LogClear()
{
    static_cast<TLogEdit *>(Memo1)->ClearLines();
}

void TForm1::SetLogReadOnly(bool ReadOnly)
{
    Memo1->setReadOnly(ReadOnly);
}

void TForm1::SelectFirstPage()
{
    TN1->setCurrentIndex(0);
}

void TForm1::StartTimer(unsigned Ms)
{
    Timer1->setInterval(static_cast<int>(Ms));
    if (!ManualTicks)
        Timer1->start();
}

void TForm1::StopTimer()
{
    Timer1->stop();
}

void TForm1::SetAppTitle(const std::string &Title)
{
    TAppTitle::Instance().SetTitle(QString::fromStdString(Title));
}

void TForm1::SetCaption(const std::string &Caption)
{
    setWindowTitle(QString::fromStdString(Caption));
}

void TForm1::Click(TButton Button)
{
    BitBtns[Design::ButtonIndex(Button)]->click();
}

void TForm1::CheckBox1Click()
{
    Qt::WindowFlags Flags = windowFlags();
    Flags.setFlag(Qt::WindowStaysOnTopHint, CheckBox1->isChecked());
    if (QWindow *Handle = windowHandle()) {
        // Through the native window, so it neither hides nor moves as setWindowFlags would.
        // Qt asks only when its record changes, which the window manager's own changes of the
        // state leave behind.
        const bool QtAsks = Handle->flags() != Flags;
        Handle->setFlags(Flags);
        overrideWindowFlags(Flags);
        if (!QtAsks)
            AskStayOnTop(*Handle, CheckBox1->isChecked());
    } else {
        setWindowFlags(Flags);
    }
}

void TForm1::PlaceOnScreen()
{
    const QRect Area = screen()->availableGeometry();
    // Qt's stand-in screen while an X server shows no output is empty; Qt's place stands.
    if (Area.isEmpty())
        return;
    const QPoint Place = OpeningPosition(Area, size());
    if (Area.width() >= width() && Area.height() >= height()) {
        // The client area is centred; its frame is not known before the window manager has
        // drawn it, and is checked then.
        setGeometry(QRect(Place, size()));
    } else {
        // Before the window exists a move places the frame, so the title bar is on the screen.
        move(Place);
    }
}

void TForm1::KeepReachable()
{
    const QRect Area = screen()->availableGeometry();
    if (!isVisible() || Area.isEmpty())
        return;
    const QRect Frame = frameGeometry();
    const QPoint Place = ReachablePosition(Area, Frame);
    if (Place != Frame.topLeft())
        move(Place);
}

void TForm1::KeepReachableOnceFramed()
{
    // Without a window manager there is no frame, and the place chosen at start stands.
    if (FFramed || !isVisible() || frameGeometry() == geometry())
        return;
    FFramed = true;
    KeepReachable();
}

bool TForm1::FormCloseQuery()
{
    return true;
}

bool TForm1::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == GroupBox1 && Event->type() == QEvent::Resize) {
        const TInset Room = Inset(Design::GroupBox1, Design::LabelSec);
        LabelSec->setGeometry(
            GroupBox1->rect().adjusted(Room.Left, Room.Top, -Room.Right, -Room.Bottom));
    }
    if (Event->type() == QEvent::ContextMenu && Stopwatch.IsRunning) {
        // The Menu key (or Shift+F10) takes a lap like any other key; the menu it would open
        // first would take the keys after it, the Esc that stops included. The mouse's menu
        // stays, for copying.
        auto *Target = qobject_cast<QWidget *>(Watched);
        return Target && Target->window() == this &&
               static_cast<QContextMenuEvent *>(Event)->reason() != QContextMenuEvent::Mouse;
    }
    if (Event->type() != QEvent::KeyPress)
        return false;
    auto *Target = qobject_cast<QWidget *>(Watched);
    if (!Target || Target->window() != this)
        return false;
    auto *Press = static_cast<QKeyEvent *>(Event);
    uint16_t Key = VirtualKey(Press->key());
    Stopwatch.FormKeyDown(Target, Key, static_cast<uint32_t>(Press->modifiers().toInt()));
    if (Key == 0)
        return true;
    if (Press->key() == Qt::Key_Return || Press->key() == Qt::Key_Enter)
        return PreviewEnter(*Press);
    return false;
}

bool TForm1::PreviewEnter(const QKeyEvent &Press)
{
    QWidget *Focus = QApplication::focusWidget();
    auto *Pushed = qobject_cast<QPushButton *>(Focus);
    const TFocusKind Kind = Focus == Memo1 ? TFocusKind::Log
                            : Pushed       ? TFocusKind::PushButton
                                           : TFocusKind::Other;
    // The keypad's Enter is Enter itself.
    const Qt::KeyboardModifiers Held =
        Press.modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (EnterAction(Kind, static_cast<uint32_t>(Held.toInt()), TN1->currentIndex())) {
    case TEnterAction::PassOn:
        return false;
    case TEnterAction::ClickFocused:
        Pushed->click();
        break;
    case TEnterAction::ClickDefault:
        BitBtns[Design::DefaultButton()]->click();
        break;
    case TEnterAction::Nothing:
        break;
    }
    return true;
}

void TForm1::ColourLog()
{
    if (!Memo1)
        return;
    // Silver under the scheme's window text, which a dark scheme makes light: then black.
    const QColor Silver = Colour(Design::Memo1Back);
    const QColor Scheme = palette().color(QPalette::WindowText);
    const TRgb Text =
        ReadableOn({uint8_t(Scheme.red()), uint8_t(Scheme.green()), uint8_t(Scheme.blue())},
                   {uint8_t(Silver.red()), uint8_t(Silver.green()), uint8_t(Silver.blue())});
    QPalette Colours = Memo1->palette();
    Colours.setColor(QPalette::Base, Silver);
    Colours.setColor(QPalette::Text, QColor(Text.R, Text.G, Text.B));
    Memo1->setPalette(Colours);
}

bool TForm1::event(QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        KeepReachableOnceFramed();
        break;
    default:
        break;
    }
    const bool Handled = QWidget::event(Event);
    // After Qt has given the window the new colours.
    if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::ApplicationPaletteChange)
        ColourLog();
    return Handled;
}

void TForm1::closeEvent(QCloseEvent *Event)
{
    if (FormCloseQuery())
        Event->accept();
    else
        Event->ignore();
}
