#include "window/TForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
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
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "text/__Date.h"
#include "text/__Str.h"
#include "window/AppTitle.h"

TForm1 *Form1 = nullptr;

namespace
{

const char *const UiFamily = "MS Sans Serif";

QFont UiFont(int PixelSize, bool Bold = false, const char *Family = UiFamily)
{
    QFont Font(QString::fromLatin1(Family));
    Font.setPixelSize(PixelSize);
    Font.setBold(Bold);
    return Font;
}

// Fonts are named as on the system the program was first drawn for; map them to close metric
// matches with Cyrillic. "Courier New" already resolves to Liberation Mono through fontconfig.
void MapFonts()
{
    static const bool Done = [] {
        QFont::insertSubstitution(QString::fromLatin1(UiFamily), QStringLiteral("Liberation Sans"));
        return true;
    }();
    Q_UNUSED(Done);
}

// A 32 x 16 picture holds the enabled glyph at the left and the disabled one at the right; the
// colour of its bottom-left pixel is transparent.
QIcon ButtonIcon(const QString &Resource)
{
    const QImage Strip(Resource);
    QIcon Icon;
    if (Strip.isNull())
        return Icon;
    const QColor Clear = Strip.pixelColor(0, Strip.height() - 1);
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

QPushButton *Button(QWidget *Parent, const char *Name, const QString &Caption, const QString &Hint,
                    const QString &Picture, int Top)
{
    auto *Btn = new QPushButton(Caption, Parent);
    Btn->setObjectName(QString::fromLatin1(Name));
    Btn->setGeometry(2, Top, 97, 33);
    Btn->setFont(UiFont(13, true));
    Btn->setToolTip(Hint);
    Btn->setIcon(ButtonIcon(Picture));
    Btn->setIconSize(QSize(16, 16));
    return Btn;
}

// The child fills the group box below its caption, two pixels in from the frame. The group box's
// own margins are dropped, so the place does not depend on the style.
void FillGroupBox(QGroupBox *Box, QWidget *Child)
{
    auto *Layout = new QVBoxLayout(Box);
    Layout->setContentsMargins(2, 15, 2, 2);
    Layout->addWidget(Child);
    Box->setContentsMargins(0, 0, 0, 0);
}

QString Separator()
{
    return QStringLiteral("-----------------------------------");
}

QString AboutText()
{
    return QStringList{
        QStringLiteral("Секундомер"),
        QString(),
        QStringLiteral("Версия " STOPWATCH_VERSION " от 18.12.2026"),
        QStringLiteral("Сделан участниками проекта"),
        QStringLiteral("«Секундомер» для всех,"),
        QStringLiteral("кому дорога каждая сотая."),
        QString(),
        QStringLiteral("******************"),
        QStringLiteral("F5 - старт"),
        QStringLiteral("Esc - стоп"),
        QStringLiteral("Пробел - отсечка"),
        QString(),
    }
        .join(QLatin1Char('\n'));
}

} // namespace

TForm1::TForm1(TClocks &Clocks, QWidget *Parent) : QWidget(Parent), FClocks(Clocks)
{
    Form1 = this;
    MapFonts();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Что-то вроде секундомера"));
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON.ico")));
    // The form's font comes first so that every control inherits it as it is created.
    setFont(UiFont(11));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto *FormLayout = new QVBoxLayout(this);
    FormLayout->setContentsMargins(0, 0, 0, 0);
    FormLayout->setSpacing(0);

    TN1 = new QTabWidget(this);
    TN1->setObjectName(QStringLiteral("TN1"));
    TN1->setFont(UiFont(11));
    FormLayout->addWidget(TN1, 1);

    // Page 0, the stopwatch itself.
    auto *Work = new QWidget(TN1);
    auto *WorkLayout = new QHBoxLayout(Work);
    WorkLayout->setContentsMargins(0, 0, 0, 0);
    WorkLayout->setSpacing(0);
    Panel2 = Panel(Work, "Panel2", QFrame::Raised);
    Panel2->setFixedWidth(101);
    WorkLayout->addWidget(Panel2);
    BitBtn1 = Button(Panel2, "BitBtn1", QStringLiteral("Старт"), QStringLiteral("F5-старт"),
                     QStringLiteral(":/BitBtn1.bmp"), 8);
    BitBtn1->setDefault(true);
    BitBtn2 = Button(Panel2, "BitBtn2", QStringLiteral("Стоп"), QStringLiteral("Esc - стоп"),
                     QStringLiteral(":/BitBtn2.bmp"), 48);
    BitBtn3 = Button(Panel2, "BitBtn3", QStringLiteral("Отсечка"),
                     QStringLiteral("Пробел (или другая клавиша) - отсечка"),
                     QStringLiteral(":/BitBtn3.bmp"), 88);

    Panel3 = Panel(Work, "Panel3", QFrame::Sunken);
    WorkLayout->addWidget(Panel3, 1);
    auto *Panel3Layout = new QVBoxLayout(Panel3);
    Panel3Layout->setContentsMargins(0, 0, 0, 0);
    Panel3Layout->setSpacing(0);

    GroupBox1 = new QGroupBox(QStringLiteral("Текущее время секундомера : "), Panel3);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedHeight(47);
    Panel3Layout->addWidget(GroupBox1);
    LabelSec = new QLabel(QStringLiteral("Привет, как дела ?"), GroupBox1);
    LabelSec->setObjectName(QStringLiteral("LabelSec"));
    LabelSec->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabelSec->setFont(UiFont(16, true));
    LabelSec->setAutoFillBackground(true);
    {
        QPalette Colours = LabelSec->palette();
        Colours.setColor(QPalette::Window, Qt::blue);
        Colours.setColor(QPalette::WindowText, Qt::cyan);
        LabelSec->setPalette(Colours);
    }
    // Placed by hand where the group box's layout would put it: the text changes on every tick,
    // and in a layout each change is passed up as a geometry change that lays out and repaints
    // the whole page.
    GroupBox1->setContentsMargins(0, 0, 0, 0);

    GroupBox2 = new QGroupBox(QStringLiteral("Отсечки : "), Panel3);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Panel3Layout->addWidget(GroupBox2, 1);
    Memo1 = new QPlainTextEdit(GroupBox2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(UiFont(11, false, "Courier New"));
    {
        QPalette Colours = Memo1->palette();
        Colours.setColor(QPalette::Base, QColor(192, 192, 192));
        Colours.setColor(QPalette::Text, Colours.color(QPalette::WindowText));
        Memo1->setPalette(Colours);
    }
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setTabChangesFocus(true); // Tab moves on, as in every other control of the window
    Memo1->setPlainText(AboutText());
    // The log shrinks with the window; it must not hold the window above its design size.
    Memo1->setMinimumSize(1, 1);
    FillGroupBox(GroupBox2, Memo1);
    TN1->addTab(Work, QStringLiteral("Работа"));

    // Page 1, a placeholder: there is nothing to set.
    auto *Settings = new QWidget(TN1);
    auto *SettingsLayout = new QVBoxLayout(Settings);
    SettingsLayout->setContentsMargins(0, 0, 0, 0);
    Panel4 = new QLabel(QStringLiteral("Это потом (может быть, когда-нибудь) ..."), Settings);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel4->setLineWidth(1);
    Panel4->setAlignment(Qt::AlignCenter);
    Panel4->setFont(UiFont(11, true));
    SettingsLayout->addWidget(Panel4);
    TN1->addTab(Settings, QStringLiteral("Настройка"));

    // The status strip.
    Panel1 = Panel(this, "Panel1", QFrame::Sunken);
    Panel1->setFixedHeight(20);
    FormLayout->addWidget(Panel1);
    CheckBox1 = new QCheckBox(QStringLiteral("Всегда наверху"), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(8, 2, 121, 17);
    CheckBox1->setChecked(true);
    LabelTime = new QLabel(QStringLiteral("..."), Panel1);
    LabelTime->setObjectName(QStringLiteral("LabelTime"));
    LabelTime->setFixedHeight(16);
    LabelTime->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only the clock text is laid out: it keeps to the right edge and grows to the left.
    auto *StripLayout = new QHBoxLayout(Panel1);
    StripLayout->setContentsMargins(0, 0, 0, 0);
    StripLayout->addStretch(1);
    StripLayout->addWidget(LabelTime, 0, Qt::AlignTop);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(55);
    Timer1->setTimerType(Qt::PreciseTimer);

    // Tab order follows creation: the tabs, the buttons, the log, then the status strip.

    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm1::CheckBox1Click);
    connect(&TAppTitle::Instance(), &TAppTitle::TitleChanged, this, &QWidget::setWindowIconText);
    setWindowIconText(TAppTitle::Instance().Title());

    // Key preview: the window sees each key before the control that has the focus.
    qApp->installEventFilter(this);

    resize(299, 174);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    screen()->availableGeometry()));
    BitBtn1->setFocus();
    FormCreate();
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate()
{
    IsRunning = false;
    LapCount = 0;
    TN1->setCurrentIndex(0);
    Timer1->start();
}

void TForm1::Timer1Timer()
{
    Timer1->stop();
    LabelTime->setText(DateTimeText(FClocks.Wall()));
    if (IsRunning) {
        CurTime = FClocks.Steady();
        ShowElapsed();
        TAppTitle::Instance().SetTitle(LabelSec->text());
    }
    // Restarted only now, so ticks keep their interval after the work and never pile up.
    Timer1->start();
}

void TForm1::BitBtn1Click()
{
    IsRunning = false;
    Memo1->clear();
    StartTime = FClocks.Steady();
    CurTime = FClocks.Steady();
    LapCount = 0;
    ShowElapsed();
    Memo1->appendPlainText(Separator());
    Memo1->appendPlainText(QStringLiteral("СТАРТ: ") + LabelSec->text() + QStringLiteral("  ") +
                           DateTimeText(FClocks.Wall()));
    Memo1->setReadOnly(true);
    IsRunning = true;
}

void TForm1::BitBtn2Click()
{
    IsRunning = false;
    Memo1->appendPlainText(QStringLiteral("СТОП : ") + LabelSec->text() + QStringLiteral("  ") +
                           DateTimeText(FClocks.Wall()));
    Memo1->appendPlainText(Separator());
    Memo1->setReadOnly(false);
    TAppTitle::Instance().SetTitle(QStringLiteral("Секундомер"));
}

void TForm1::BitBtn3Click()
{
    if (!IsRunning)
        return;
    ++LapCount;
    Memo1->appendPlainText(QString::fromStdString(IntToStrPad(LapCount, 4, ' ')) +
                           QStringLiteral(". ") + LabelSec->text() + QStringLiteral("  ") +
                           TimeText(FClocks.Wall()));
}

void TForm1::ShowElapsed()
{
    DecodeElapsed(CurTime - StartTime, ElapsedHour, ElapsedMin, ElapsedSec, ElapsedMSec);
    LabelSec->setText(
        QString::fromStdString(ElapsedToStr(ElapsedHour, ElapsedMin, ElapsedSec, ElapsedMSec)));
}

void TForm1::CheckBox1Click()
{
    Qt::WindowFlags Flags = windowFlags();
    Flags.setFlag(Qt::WindowStaysOnTopHint, CheckBox1->isChecked());
    if (QWindow *Handle = windowHandle()) {
        // Through the native window, so it neither hides nor moves as setWindowFlags would.
        Handle->setFlags(Flags);
        overrideWindowFlags(Flags);
    } else {
        setWindowFlags(Flags);
    }
}

bool TForm1::FormCloseQuery()
{
    return true;
}

void TForm1::FormKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Shift);
    if (IsRunning) {
        if (Key == Qt::Key_Escape)
            BitBtn2->click();
        else
            BitBtn3->click();
        Key = 0;
    }
    if (Key == Qt::Key_F5) {
        Key = 0;
        BitBtn1->click();
    }
}

bool TForm1::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == GroupBox1 && Event->type() == QEvent::Resize)
        LabelSec->setGeometry(GroupBox1->rect().adjusted(2, 15, -2, -2));
    if (Event->type() != QEvent::KeyPress)
        return false;
    auto *Target = qobject_cast<QWidget *>(Watched);
    if (!Target || Target->window() != this)
        return false;
    auto *Press = static_cast<QKeyEvent *>(Event);
    // 0 means "consumed" to the handler, so a key Qt cannot name must not arrive as 0.
    int Key = Press->key() != 0 ? Press->key() : int(Qt::Key_unknown);
    FormKeyDown(Target, Key, Press->modifiers());
    if (Key == 0)
        return true;
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        // Enter is a new line in the log; elsewhere it clicks the focused push button, or else
        // the default one, as in a dialog.
        QWidget *Focus = QApplication::focusWidget();
        if (Focus == Memo1)
            return false;
        if (auto *Button = qobject_cast<QPushButton *>(Focus))
            Button->click();
        else
            BitBtn1->click();
        return true;
    }
    return false;
}

void TForm1::closeEvent(QCloseEvent *Event)
{
    if (FormCloseQuery())
        Event->accept();
    else
        Event->ignore();
}
