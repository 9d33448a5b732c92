// The Windows edition under Wine, read by the tests' probe as other programs read it: the names
// and descriptions a screen reader hears, the display's pace, the answer to the end of the
// session, and the status strip's clock beside the check box at 120 dpi.
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <functional>

#include "WineTest.h"
#include "tests/support/QtForm.h"

class TestWin32Access : public TWineTest
{
    Q_OBJECT

    // A control's accessible name and description, through MSAA.
    QStringList Accessible(const QString &Arch, const QString &Control) const
    {
        const TRun Run = Probe(Arch, {QStringLiteral("name"), Control});
        if (!Run.Ok)
            return {};
        return QString::fromUtf8(Run.Out).split(QLatin1Char('\n')).mid(0, 2);
    }

private slots:
    // The log is named by its frame's caption, the display by what it shows, idle and running;
    // the buttons by their captions, and their tooltips are their descriptions.
    void namesAndDescriptions_data() { ArchTable(); }
    void namesAndDescriptions()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        struct TRow {
            QString Control;
            QString Name;
            QString Description; // not checked when empty
        };
        // The log's frame's caption without the colon and blanks at its end.
        QString LogName = Form::Text(Texts::GroupBox2);
        while (LogName.endsWith(QLatin1Char(' ')) || LogName.endsWith(QLatin1Char(':')))
            LogName.chop(1);
        QList<TRow> Rows{
            {QStringLiteral("log"), LogName, {}},
            {QStringLiteral("display"), Form::Text(Texts::LabelSec), {}},
        };
        for (std::size_t I = 0; I < Design::ButtonCount; ++I) {
            const Design::TButtonDesign &Button = Design::Buttons[I];
            // A button without a tooltip would have no description to check.
            QVERIFY2(!Form::Text(Button.Hint).isEmpty(), Button.Name);
            Rows.append({ProbeButton(I), Form::Text(Button.Caption), Form::Text(Button.Hint)});
        }
        for (const TRow &Row : Rows) {
            const QStringList Got = Accessible(Arch, Row.Control);
            QVERIFY2(Got.size() == 2, qPrintable(Row.Control));
            QCOMPARE(Got[0], Row.Name);
            if (!Row.Description.isEmpty())
                QCOMPARE(Got[1], Row.Description);
        }
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        QCOMPARE(Accessible(Arch, QStringLiteral("log")).value(0), LogName);
        const QString Display = Accessible(Arch, QStringLiteral("display")).value(0);
        QVERIFY2(ElapsedSeconds(Display) >= 0, qPrintable(Display));
        QVERIFY(StopRun(Copy));
        QVERIFY(Close(Copy));
    }

    // What MSAA says of every control, idle and running: the names, which control has the
    // focus, and the log's role and its read-only state during a run. Wine's standard objects
    // report every other control's role as "client" and no check state, so the buttons' and the
    // check box's roles and the check box's state cannot be seen here.
    void rolesAndStates_data() { ArchTable(); }
    void rolesAndStates()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        struct TRead {
            QString Name;
            long Role = -1;
            long State = 0;
        };
        const auto Read = [&](const char *Control) {
            const QStringList Lines =
                QString::fromUtf8(Probe(Arch, {QStringLiteral("name"), QLatin1String(Control)}).Out)
                    .split(QLatin1Char('\n'));
            return Lines.size() < 4 ? TRead{}
                                    : TRead{Lines[0], Lines[2].toLong(), Lines[3].toLong()};
        };
        const long Text = 42;            // ROLE_SYSTEM_TEXT
        const long Focused = 0x4;        // STATE_SYSTEM_FOCUSED
        const long ReadOnly = 0x40;      // STATE_SYSTEM_READONLY
        const long Focusable = 0x100000; // STATE_SYSTEM_FOCUSABLE
        const QRegularExpression DateTime(QStringLiteral("\\d{4}.* \\d\\d?:\\d\\d:\\d\\d"));
        struct TRow {
            const char *Control;
            QString Name; // a pattern for the clock
            bool HasFocus;
        };
        const TRow Rows[] = {
            {"form", QStringLiteral("Что-то вроде секундомера"), false},
            {"button1", QStringLiteral("Старт"), true},
            {"button2", QStringLiteral("Стоп"), false},
            {"button3", QStringLiteral("Отсечка"), false},
            {"log", QStringLiteral("Отсечки"), false},
            {"display", QStringLiteral("Привет, как дела ?"), false},
            {"box", QStringLiteral("Всегда наверху"), false},
            {"clock", QString(), false},
        };
        // The window opens with the focus on Старт; only Старт says so.
        for (const TRow &Row : Rows) {
            const TRead Got = Read(Row.Control);
            if (Row.Name.isEmpty())
                QVERIFY2(DateTime.match(Got.Name).hasMatch(), qPrintable(Got.Name));
            else
                QCOMPARE(Got.Name, Row.Name);
            QVERIFY2(Got.Role >= 0, Row.Control);
            QVERIFY2(bool(Got.State & Focused) == Row.HasFocus, Row.Control);
            if (QByteArray(Row.Control).startsWith("button") || Row.Control == QByteArray("box") ||
                Row.Control == QByteArray("log"))
                QVERIFY2(Got.State & Focusable, Row.Control);
        }
        // The log is a text, editable idle, read-only during a run, editable again after.
        TRead Log = Read("log");
        QCOMPARE(Log.Role, Text);
        QVERIFY(!(Log.State & ReadOnly));
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        Log = Read("log");
        QCOMPARE(Log.Name, QStringLiteral("Отсечки"));
        QVERIFY(Log.State & ReadOnly);
        QVERIFY2(ElapsedSeconds(Read("display").Name) >= 0, qPrintable(Read("display").Name));
        QCOMPARE(Read("box").Name, QStringLiteral("Всегда наверху"));
        QVERIFY(StopRun(Copy));
        QVERIFY(!(Read("log").State & ReadOnly));
        QVERIFY(Close(Copy));
    }

    // The display shows the hundredths moving, many times a second, not once a second: within
    // one second of the running time it shows several values.
    void displayMovesManyTimesASecond_data() { ArchTable(); }
    void displayMovesManyTimesASecond()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        QMap<QString, QSet<QString>> BySecond;
        int Most = 0;
        QStringList Seen;
        // Watched a second and a half at a time until some second showed three values.
        for (int Try = 0; Try < 5 && Most < 3; ++Try) {
            const TRun Watch = Probe(Arch, {QStringLiteral("watch"), QStringLiteral("1500")});
            QVERIFY2(Watch.Ok, qPrintable(Watch.Why));
            for (const QString &Shown :
                 QString::fromUtf8(Watch.Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                QVERIFY2(ElapsedSeconds(Shown) >= 0, qPrintable(Shown));
                Seen << Shown;
                QSet<QString> &Values = BySecond[Shown.section(QLatin1Char('.'), 0, 0)];
                Values.insert(Shown);
                Most = std::max(Most, static_cast<int>(Values.size()));
            }
        }
        QVERIFY2(Most >= 3, qPrintable(Seen.join(QStringLiteral(", "))));
        QVERIFY(StopRun(Copy));
        QVERIFY(Close(Copy));
    }

    // Asked whether the session may end, the window says yes, idle and during a run, and
    // stays until the session does end.
    void sessionMayEnd_data() { ArchTable(); }
    void sessionMayEnd()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        QCOMPARE(Probe(Arch, {QStringLiteral("endsession")}).Text(), QStringLiteral("1"));
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        QCOMPARE(Probe(Arch, {QStringLiteral("endsession")}).Text(), QStringLiteral("1"));
        QVERIFY(ElapsedSeconds(Title(Copy)) >= 0);
        QVERIFY(StopRun(Copy));
        QVERIFY(Close(Copy));
    }

    // At 120 dpi with a long date format the status strip's date and time stay right of the
    // check box: what does not fit is cut at the start, after an ellipsis, and the whole text
    // is the clock's tooltip and its accessible name. Wider, the whole text shows; narrower than
    // the check box, none.
    void statusClockBesideCheckBox_data() { ArchTable(); }
    void statusClockBesideCheckBox()
    {
        const QString Desktop = QStringLiteral("HKCU\\Control Panel\\Desktop");
        const QString International = QStringLiteral("HKCU\\Control Panel\\International");
        const auto Restore = qScopeGuard([&] {
            Wine->Run(QStringLiteral("win64"), QStringLiteral("reg"),
                      {QStringLiteral("delete"), Desktop, QStringLiteral("/v"),
                       QStringLiteral("LogPixels"), QStringLiteral("/f")});
            Wine->DeleteValue(International, QStringLiteral("sShortDate"));
            Wine->WaitIdle();
        });
        const TRun Dpi = Wine->Run(QStringLiteral("win64"), QStringLiteral("reg"),
                                   {QStringLiteral("add"), Desktop, QStringLiteral("/v"),
                                    QStringLiteral("LogPixels"), QStringLiteral("/t"),
                                    QStringLiteral("REG_DWORD"), QStringLiteral("/d"),
                                    QStringLiteral("120"), QStringLiteral("/f")});
        QVERIFY2(Dpi.Ok, qPrintable(Dpi.Why));
        QVERIFY(Wine->SetValue(International, QStringLiteral("sShortDate"),
                               QStringLiteral("dddd, d MMMM yyyy"))
                    .Ok);
        Wine->WaitIdle();
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        const QRegularExpression Whole(
            QStringLiteral("^\\S+, \\d\\d? \\S+ \\d{4} \\d\\d?:\\d\\d:\\d\\d$"));
        const QChar Ellipsis(0x2026);
        const QRect Box = ProbeRect(Arch, QStringLiteral("box"));
        QVERIFY(Box.isValid());

        // At the window's first size, once the first tick has shown the date: the clock lies
        // right of the check box, and shows the end of the text.
        QString Shown;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         Shown = ProbeText(Arch, QStringLiteral("clock"));
                         return Shown.contains(QRegularExpression(QStringLiteral("\\d{4}")));
                     },
                     10000),
                 qPrintable(Shown));
        // Polled: a probe run may fail on a loaded machine and tell nothing.
        QRect Clock;
        const bool Beside = QTest::qWaitFor(
            [&] {
                Clock = ProbeRect(Arch, QStringLiteral("clock"));
                return Clock.isValid() && Clock.left() > Box.right();
            },
            10000);
        QVERIFY2(Beside, qPrintable(QStringLiteral("check box %1..%2, clock %3..%4: %5")
                                        .arg(Box.left())
                                        .arg(Box.right())
                                        .arg(Clock.left())
                                        .arg(Clock.right())
                                        .arg(Shown)));
        QVERIFY2(Shown.startsWith(Ellipsis), qPrintable(Shown));
        // Hovered, the clock shows its whole text as a tooltip, of which the strip shows the end.
        QVERIFY(X->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QString::number(Clock.center().x()),
                        QString::number(Clock.center().y())})
                    .Ok);
        QString Tip;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         Tip = Probe(Arch, {QStringLiteral("tip")}).Text();
                         Shown = ProbeText(Arch, QStringLiteral("clock"));
                         return Whole.match(Tip).hasMatch() && Shown.startsWith(Ellipsis) &&
                                Tip.endsWith(Shown.mid(1));
                     },
                     15000),
                 qPrintable(Tip + QStringLiteral(" | ") + Shown));
        // A screen reader hears the whole text too, not the end that the strip shows.
        QString Heard;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         Heard = Accessible(Arch, QStringLiteral("clock")).value(0);
                         return Whole.match(Heard).hasMatch();
                     },
                     10000),
                 qPrintable(Heard));

        // Wide enough for all of it, and narrower than the check box.
        struct TRow {
            const char *Name;
            int Width;
            std::function<bool(const QString &, const QRect &)> Shows;
        };
        const TRow Rows[] = {{"wide", 1000,
                              [&](const QString &Text, const QRect &At) {
                                  return Whole.match(Text).hasMatch() && At.left() > Box.right();
                              }},
                             {"narrow", 120, [&](const QString &Text, const QRect &At) {
                                  return Text.isEmpty() &&
                                         (At.width() <= 0 || At.left() > Box.right());
                              }}};
        for (const TRow &Row : Rows) {
            QVERIFY(X->Run(QStringLiteral("xdotool"),
                           {QStringLiteral("windowsize"), Copy.Window, QString::number(Row.Width),
                            QString::number(X->Geometry(Copy.Window).height())})
                        .Ok);
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             Shown = ProbeText(Arch, QStringLiteral("clock"));
                             Clock = ProbeRect(Arch, QStringLiteral("clock"));
                             return Row.Shows(Shown, Clock);
                         },
                         10000),
                     qPrintable(QStringLiteral("%1: \"%2\" at %3..%4")
                                    .arg(QLatin1String(Row.Name), Shown)
                                    .arg(Clock.left())
                                    .arg(Clock.right())));
        }
        QVERIFY(Close(Copy));
    }
};

QTEST_GUILESS_MAIN(TestWin32Access)
#include "tst_win32_access.moc"
