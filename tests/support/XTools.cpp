/*
 * Looks at windows and sends input by running xdotool, xprop and xwininfo and parsing the text
 * they print. Each run goes through Run, which takes the environment, and with it the display,
 * from the derived class. Nothing is cached, so each query shows the state at that moment and
 * costs a new process. Window ids travel as text, decimal from xdotool and hexadecimal from
 * xwininfo; Stacking converts its ids to decimal so that they compare equal to those of Windows.
 */
#include "XTools.h"

#include <QRegularExpression>
#include <QTest>

namespace
{

// Returns what follows "Label:" on the first line that starts with it, so "  Width: 640" gives
// "640" for Width. Without the multiline option ^ and $ would match only at the ends of the whole
// text. A missing label gives an empty string, which the callers' toInt() turns into 0.
QString Field(const QString &Text, const QString &Label)
{
    const QRegularExpression Line(QStringLiteral("^\\s*") + QRegularExpression::escape(Label) +
                                      QStringLiteral(":\\s*(.*)$"),
                                  QRegularExpression::MultilineOption);
    return Line.match(Text).captured(1).trimmed();
}

} // namespace

TXTools::~TXTools() = default;

TRun TXTools::Run(const QString &Tool, const QStringList &Args, int TimeoutMs) const
{
    return RunTool(Tool, Args, TimeoutMs, Environment());
}

// With --all a window must match both the process id and the name; xdotool's default accepts
// either. The ids come one per line.
QStringList TXTools::Windows(qint64 Pid, const QString &NameRegex) const
{
    // Exits with 1 when nothing matches, which is an answer here, not a failure.
    const TRun Found =
        Run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--pid"), QString::number(Pid), QStringLiteral("--name"), NameRegex});
    return Found.Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString TXTools::WaitForWindow(qint64 Pid, const QString &NameRegex, int TimeoutMs) const
{
    QString Found;
    (void)QTest::qWaitFor(
        [&] {
            const QStringList All = Windows(Pid, NameRegex);
            // value(0) gives an empty string for an empty list, so the wait goes on. Of several
            // matches the first one listed is taken, and after a timeout the result is empty.
            Found = All.value(0);
            return !Found.isEmpty();
        },
        TimeoutMs);
    return Found;
}

QString TXTools::Property(const QString &Window, const QString &Name) const
{
    // Without -notype the type would stand between the name and the equals sign, and the prefix
    // below would not match. A property that is not set prints no equals sign and so ends as an
    // empty string.
    const TRun Got = Run(QStringLiteral("xprop"),
                         {QStringLiteral("-notype"), QStringLiteral("-id"), Window, Name});
    const QString Text = Got.Text();
    // An empty list prints as "NAME = ", which the trimming has cut to "NAME =".
    const QString Prefix = Name + QStringLiteral(" =");
    if (!Got.Ok || !Text.startsWith(Prefix))
        return QString();
    QString Value = Text.mid(Prefix.size()).trimmed();
    // Strips the quotes of a single string: "Clock" becomes Clock. A list such as "a", "b" keeps
    // its quotes, since cutting the outer pair would leave a", "b. The size check keeps a lone
    // quote from counting as both ends.
    if (Value.size() >= 2 && Value.startsWith(QLatin1Char('"')) &&
        Value.endsWith(QLatin1Char('"')) && !Value.contains(QStringLiteral("\", \"")))
        Value = Value.mid(1, Value.size() - 2);
    return Value;
}

QRect TXTools::Geometry(const QString &Window) const
{
    const TRun Info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), Window});
    const QString Text = QString::fromUtf8(Info.Out);
    // A window that is unmapped, or has an unmapped ancestor, is not IsViewable and gives a null
    // rectangle. The position is that of the window itself on the screen, without the manager's
    // frame.
    if (!Info.Ok || Field(Text, QStringLiteral("Map State")) != QStringLiteral("IsViewable"))
        return QRect();
    return QRect(Field(Text, QStringLiteral("Absolute upper-left X")).toInt(),
                 Field(Text, QStringLiteral("Absolute upper-left Y")).toInt(),
                 Field(Text, QStringLiteral("Width")).toInt(),
                 Field(Text, QStringLiteral("Height")).toInt());
}

QRect TXTools::FrameGeometry(const QString &Window) const
{
    // The frame is the window's ancestor just below the root, however deep the manager nests.
    const QRegularExpression Parent(
        QStringLiteral("Parent window id: (0x[0-9a-f]+)( \\(the root window\\))?"));
    QString Outer = Window;
    // Climbs one parent per round. For a client inside a frame on the root, the first round moves
    // Outer to the frame, and the second finds the root above it and measures the frame. A window
    // with no frame is measured in the first round. The bound of eight ends the climb in any case,
    // with a null rectangle.
    for (int Depth = 0; Depth < 8; ++Depth) {
        const QRegularExpressionMatch Up = Parent.match(
            Run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), Outer})
                .Text());
        if (!Up.hasMatch())
            return QRect();
        if (!Up.captured(2).isEmpty())
            return Geometry(Outer);
        Outer = Up.captured(1);
    }
    return QRect();
}

// A failed run leaves the fields empty, and the size is then 0 by 0.
QRect TXTools::RootGeometry() const
{
    const TRun Info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const QString Text = QString::fromUtf8(Info.Out);
    return QRect(0, 0, Field(Text, QStringLiteral("Width")).toInt(),
                 Field(Text, QStringLiteral("Height")).toInt());
}

QString TXTools::ActiveWindow() const
{
    return Run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).Text();
}

QStringList TXTools::Stacking() const
{
    // The window manager keeps this list from bottom to top. The ids follow the '#', so "# 0x1a,
    // 0x2b" becomes "26", "43"; without a '#' there is no list and the result is empty.
    const TRun Got = Run(QStringLiteral("xprop"),
                         {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QStringList Ids;
    const QString Text = Got.Text();
    const int Hash = Text.indexOf(QLatin1Char('#'));
    if (!Got.Ok || Hash < 0)
        return Ids;
    for (const QString &Hex : Text.mid(Hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool Ok = false;
        const qulonglong Id = Hex.trimmed().toULongLong(&Ok, 16);
        if (Ok)
            Ids << QString::number(Id);
    }
    return Ids;
}

// Expects decimal ids, as Windows returns them. A window absent from the list makes the answer
// false, so false alone does not prove that Lower is on top.
bool TXTools::StackedAbove(const QString &Upper, const QString &Lower) const
{
    const QStringList Order = Stacking();
    const qsizetype Up = Order.indexOf(Upper);
    const qsizetype Low = Order.indexOf(Lower);
    return Up >= 0 && Low >= 0 && Up > Low;
}

// The key goes to whichever window has the focus, so the intended one must be active first.
bool TXTools::Key(const QString &KeySym) const
{
    // No --window: that would send a synthetic event past the window manager's key bindings.
    return Run(QStringLiteral("xdotool"), {QStringLiteral("key"), KeySym}).Ok;
}

// X and Y count from the window's upper-left corner. The click lands on whatever window is topmost
// at that point, and is not sent if the move failed.
bool TXTools::Click(const QString &Window, int X, int Y) const
{
    // No --sync: it waits for ever when the pointer is already there. The server handles the
    // move before the click anyway.
    return Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                           Window, QString::number(X), QString::number(Y)})
               .Ok &&
           Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}).Ok;
}
