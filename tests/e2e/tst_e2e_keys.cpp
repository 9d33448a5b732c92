// Keys typed into the real window, and the log they leave, read back through the clipboard.
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "E2eTest.h"
#include "LogLines.h"
#include "RunningCopy.h"
#include "XSession.h"

namespace
{

// The program's timer interval: the shown time, and so every logged time, trails by up to this.
constexpr double Tick = 0.055;

// A run's log as the user copies it.
struct TLog {
    double Start = -1;
    QList<double> Laps;
    double Stop = -1;
};

// Reads one complete run; Why says which line is wrong.
bool ParseLog(const QString &Text, TLog &Log, QString &Why)
{
    QStringList Lines = Text.split(QLatin1Char('\n'));
    while (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    // A date, a time or both, in whatever shape the regional settings give them.
    const TLogLines Shapes;
    const auto Wrong = [&](int Index, const QString &Expected) {
        Why = QStringLiteral("line %1 is not %2: \"%3\"\nwhole log:\n%4")
                  .arg(Index + 1)
                  .arg(Expected, Lines.value(Index), Text);
        return false;
    };
    if (Lines.size() < 4)
        return Wrong(Lines.size(), QStringLiteral("there"));
    if (Lines.first() != TLogLines::Separator())
        return Wrong(0, QStringLiteral("the separator"));
    const QRegularExpressionMatch S = Shapes.Start().match(Lines[1]);
    if (!S.hasMatch())
        return Wrong(1, QStringLiteral("the start line"));
    Log.Start = ElapsedSeconds(S.captured(1));
    Log.Laps.clear();
    const int Last = Lines.size() - 1;
    for (int I = 2; I < Last - 1; ++I) {
        const int Number = int(Log.Laps.size()) + 1;
        // Numbered from 1 without gaps, right-aligned in four columns.
        const QRegularExpressionMatch L = Shapes.Lap(Number).match(Lines[I]);
        if (!L.hasMatch())
            return Wrong(I, QStringLiteral("lap %1").arg(Number));
        Log.Laps << ElapsedSeconds(L.captured(1));
    }
    const QRegularExpressionMatch E = Shapes.Stop().match(Lines[Last - 1]);
    if (!E.hasMatch())
        return Wrong(Last - 1, QStringLiteral("the stop line"));
    Log.Stop = ElapsedSeconds(E.captured(1));
    if (Lines[Last] != TLogLines::Separator())
        return Wrong(Last, QStringLiteral("the closing separator"));
    return true;
}

// Seconds into the day of a log line's time of day, the last field of the line; -1 if none.
int SecondOfDay(const QString &Line)
{
    const QRegularExpressionMatch M =
        QRegularExpression(QStringLiteral("(\\d\\d?):(\\d\\d):(\\d\\d)$")).match(Line);
    if (!M.hasMatch())
        return -1;
    return M.captured(1).toInt() * 3600 + M.captured(2).toInt() * 60 + M.captured(3).toInt();
}

} // namespace

class TestE2eKeys : public TE2eTest
{
    Q_OBJECT

public:
    TestE2eKeys()
        : TE2eTest({QStringLiteral("xclip"), QStringLiteral("setxkbmap"), QStringLiteral("xmodmap"),
                    QStringLiteral("import"), QStringLiteral("tesseract")})
    {
    }

private:
    // The keys as a keyboard of the layout sends them: a key symbol on a key's first level goes
    // by that key's code, since xdotool would pick any key that has it, on any level, and send
    // the modifier for that level too (AltGr, a key press of its own). Anything else (a
    // combination such as "shift+F10") goes as it is.
    QStringList KeyCodes(const QStringList &Keys) const
    {
        QHash<QString, QString> First;
        const QRegularExpression Line(QStringLiteral("^keycode\\s+(\\d+) = (\\S+)"),
                                      QRegularExpression::MultilineOption);
        const QString Map = X->Run(QStringLiteral("xmodmap"), {QStringLiteral("-pke")}).Text();
        for (auto It = Line.globalMatch(Map); It.hasNext();) {
            const QRegularExpressionMatch M = It.next();
            if (!First.contains(M.captured(2)))
                First.insert(M.captured(2), M.captured(1));
        }
        QStringList Codes;
        for (const QString &Key : Keys)
            Codes << First.value(Key, Key);
        return Codes;
    }

    bool Type(const QStringList &Keys) const
    {
        for (const QString &Key : KeyCodes(Keys))
            if (!X->Key(Key))
                return false;
        return true;
    }

    QString IconName() const { return X->Property(Sw.Window, QStringLiteral("_NET_WM_ICON_NAME")); }
    bool Running() const { return ElapsedSeconds(IconName()) >= 0; }

    // The whole log as the user copies it, once it holds the line of a stop.
    QString CopyLog() const
    {
        return TE2eTest::CopyLog(
            [](const QString &Text) { return Text.contains(QStringLiteral("СТОП")); });
    }

private slots:
    // The layout back as the session began, whatever a test set and however it ended.
    void cleanup()
    {
        (void)X->Run(QStringLiteral("setxkbmap"),
                     {QStringLiteral("-option"), QString(), QStringLiteral("us")});
        TE2eTest::cleanup();
    }

    // While running every key but Esc takes a lap and goes no further: with "Стоп" focused, a
    // key that reached it would end the run there and leave no lap.
    void keyTakesLap_data()
    {
        QTest::addColumn<QString>("Key");
        QTest::newRow("Space") << QStringLiteral("space");
        QTest::newRow("letter") << QStringLiteral("a");
        QTest::newRow("Tab") << QStringLiteral("Tab");
        QTest::newRow("Shift") << QStringLiteral("Shift_L");
        QTest::newRow("Enter") << QStringLiteral("Return");
        QTest::newRow("F5") << QStringLiteral("F5");
    }

    void keyTakesLap()
    {
        QFETCH(QString, Key);
        // Idle, Tab moves the focus from "Старт" to the next button, "Стоп".
        QVERIFY(X->Key(QStringLiteral("Tab")));
        QVERIFY(X->Key(QStringLiteral("F5")));
        QTRY_VERIFY_WITH_TIMEOUT(Running(), 5000);
        QVERIFY(X->Key(Key));
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(IconName(), IdleTitle(), 5000);

        TLog Log;
        QString Why;
        QVERIFY2(ParseLog(CopyLog(), Log, Why), qPrintable(Why));
        QCOMPARE(Log.Laps.size(), 1);
        QCOMPARE(Sw.Process->state(), QProcess::Running);
    }

    void inputMethodKeysTakeLaps_data()
    {
        QTest::addColumn<QString>("Layout");
        QTest::addColumn<QString>("Options");
        QTest::addColumn<QStringList>("Keys");
        QTest::addColumn<int>("Laps");
        // What the same keys write into the idle log; empty when they are not typed there.
        QTest::addColumn<QString>("Idle");
        const QString Space = QStringLiteral("space");
        QTest::newRow("dead keys of the German layout")
            << "de"
            << "" << QStringList{Space, "dead_circumflex", Space, Space, "dead_acute", Space, Space}
            << 7 << QStringLiteral(" ^ ' ");
        QTest::newRow("Compose on Right Alt")
            << "us"
            << "compose:ralt" << QStringList{"Multi_key", "e", "apostrophe", Space} << 4
            << QStringLiteral("\u00e9 ");
        // The menu it would open first would take the keys after it, and the first Esc.
        QTest::newRow("Menu key") << "us"
                                  << "" << QStringList{"Menu", Space} << 2 << "";
        QTest::newRow("Shift+F10, a press of Shift and one of F10")
            << "us"
            << "" << QStringList{"shift+F10", Space} << 3 << "";
    }

    // With the log focused during a run, every press takes a lap, those an input method would
    // take for itself too, and no text reaches the read-only log; idle, the input method writes
    // there as anywhere.
    void inputMethodKeysTakeLaps()
    {
        QFETCH(QString, Layout);
        QFETCH(QString, Options);
        QFETCH(QStringList, Keys);
        QFETCH(int, Laps);
        QFETCH(QString, Idle);
        QStringList Args{QStringLiteral("-option"), QString(), Layout};
        if (!Options.isEmpty())
            Args << QStringLiteral("-option") << Options;
        const TRun Set = X->Run(QStringLiteral("setxkbmap"), Args);
        QVERIFY2(Set.Ok, qPrintable(Set.Why));
        // The window learns of the new layout from the server; a key it reads is the proof.
        QVERIFY(ClickLog());
        QVERIFY(X->Key(QStringLiteral("F5")));
        QTRY_VERIFY_WITH_TIMEOUT(Running(), 5000);
        QVERIFY(Type(Keys));
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(IconName(), IdleTitle(), 5000);

        const QString Text = CopyLog();
        TLog Log;
        QString Why;
        QVERIFY2(ParseLog(Text, Log, Why), qPrintable(Why));
        QCOMPARE(Log.Laps.size(), Laps);
        for (const QChar C : QStringLiteral("^'\u00b4`\u00e9"))
            QVERIFY2(!Text.contains(C),
                     qPrintable(QStringLiteral("%1 in the log:\n").arg(C) + Text));

        if (!Idle.isEmpty()) {
            QVERIFY(ClickLog());
            QVERIFY(X->Key(QStringLiteral("ctrl+End")));
            QVERIFY(Type(Keys));
            QVERIFY(X->Key(QStringLiteral("ctrl+a")));
            QVERIFY(X->Key(QStringLiteral("ctrl+c")));
            QString Typed;
            QTRY_VERIFY2_WITH_TIMEOUT(
                (Typed = X->Run(QStringLiteral("xclip"),
                                {QStringLiteral("-o"), QStringLiteral("-selection"),
                                 QStringLiteral("clipboard")})
                             .Text())
                    .endsWith((TLogLines::Separator() + Idle).trimmed()),
                qPrintable(Typed.right(80)), 10000);
        }
    }

    // Undo after a run takes back what the user typed, and nothing of the stopwatch's lines.
    // (A copy of the log first hid the fault: the log is read only after the undoing.)
    void undoTakesBackOnlyTheUsers()
    {
        QVERIFY(X->Key(QStringLiteral("F5")));
        QTRY_VERIFY_WITH_TIMEOUT(Running(), 5000);
        QVERIFY(X->Key(QStringLiteral("space")));
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(IconName(), IdleTitle(), 5000);

        QVERIFY(ClickLog());
        QVERIFY(X->Key(QStringLiteral("ctrl+End")));
        for (const char *Key : {"Return", "w", "o", "r", "d"})
            QVERIFY(X->Key(QString::fromLatin1(Key)));
        // More than the user's steps.
        for (int I = 0; I < 8; ++I)
            QVERIFY(X->Key(QStringLiteral("ctrl+z")));

        const QString Text = CopyLog();
        TLog Log;
        QString Why;
        QVERIFY2(ParseLog(Text, Log, Why), qPrintable(Why));
        QCOMPARE(Log.Laps.size(), 1);
        QVERIFY2(!Text.contains(QStringLiteral("wor")), qPrintable(Text));
        QVERIFY2(Text.endsWith(TLogLines::Separator()) ||
                     Text.endsWith(TLogLines::Separator() + QLatin1Char('\n')),
                 qPrintable(Text));
    }

    // The log's menu, in the toolkit's words, is Russian whatever the locale: read off the
    // screen. The words alone are compared, as the recogniser reads them, ё as е.
    void contextMenuInRussian()
    {
        QVERIFY(ClickLog(3));
        QString Menu;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList Found =
                    X->Run(QStringLiteral("xdotool"),
                           {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--pid"), QString::number(Sw.Process->processId()),
                            QStringLiteral("--classname"), QStringLiteral(".")})
                        .Text()
                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                for (const QString &W : Found)
                    if (W != Sw.Window && X->Geometry(W).isValid())
                        Menu = W;
                return !Menu.isEmpty();
            }(),
            5000);
        // Read once it is drawn: a first look may find it still empty. Each look takes seconds
        // on a busy machine, so they are few.
        QString Why, Read;
        QDeadlineTimer Enough(20000);
        do {
            Read = X->ReadScreen(X->Geometry(Menu),
                                 {QStringLiteral("-l"), QStringLiteral("rus+eng")}, Why);
            Read.replace(QStringLiteral("ё"), QStringLiteral("е"));
        } while (Read.count(QLatin1Char('\n')) < 7 && !Enough.hasExpired());
        QVERIFY2(Why.isEmpty(), qPrintable(Why));
        for (const char *Word : {"Отменить", "Повторить", "Вырезать", "Копировать", "Вставить",
                                 "Удалить", "Выделить все"})
            QVERIFY2(Read.contains(QString::fromUtf8(Word)),
                     qPrintable(QString::fromUtf8(Word) + QStringLiteral(" not in: ") + Read));
        for (const char *Word : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select"})
            QVERIFY2(!Read.contains(QString::fromLatin1(Word), Qt::CaseInsensitive),
                     qPrintable(QString::fromLatin1(Word) + QStringLiteral(" in: ") + Read));
        QVERIFY(X->Key(QStringLiteral("Escape")));
    }

    // A window destroyed by another client ends the program, as a close does, and its lock
    // with it: the next start succeeds.
    void destroyedWindowEndsTheProgram()
    {
        QVERIFY(X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), Sw.Window}).Ok);
        QTRY_COMPARE_WITH_TIMEOUT(Sw.Process->state(), QProcess::NotRunning, 20000);
        QCOMPARE(Sw.Process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Sw.Process->exitCode(), 0);
        X->End(Sw.Process);
        QString Why;
        QVERIFY2(StartStopwatch(*X, QStringLiteral(STOPWATCH_EXE), Sw, Why), qPrintable(Why));
    }

    // Idle, Enter answers as a dialog's default button: alone, and only while "Старт" is shown.
    // Shift, Ctrl or Alt with it, or the "Настройка" page in front, start nothing; had one of
    // them started a run, each later key would have taken a lap.
    void enterStartsOnlyAlone()
    {
        for (const char *Key : {"shift+Return", "ctrl+Return", "alt+Return"})
            QVERIFY(X->Key(QString::fromLatin1(Key))); // on the focused "Старт"
        QVERIFY(X->Key(QStringLiteral("ctrl+Tab")));   // the "Настройка" page
        QVERIFY(X->Key(QStringLiteral("Return")));
        // Back to "Работа" by its tab, at the window's top left; the focus stays where it was.
        QVERIFY(X->Click(Sw.Window, 20, 10));
        QVERIFY(X->Key(QStringLiteral("Return")));
        QTRY_VERIFY_WITH_TIMEOUT(Running(), 5000);
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(IconName(), IdleTitle(), 5000);

        TLog Log;
        QString Why;
        QVERIFY2(ParseLog(CopyLog(), Log, Why), qPrintable(Why));
        QCOMPARE(Log.Laps.size(), 0);
    }

    void logAgreesWithBootClock()
    {
        // Before and after each key, on the clock the program counts on.
        struct TSpan {
            double From, To;
        };
        const auto Press = [&](const QString &Key, TSpan &Span) {
            Span.From = BootSeconds();
            const bool Ok = X->Key(Key);
            Span.To = BootSeconds();
            return Ok;
        };

        TSpan Started{}, Stopped{};
        QList<TSpan> Laps;
        QVERIFY(Press(QStringLiteral("F5"), Started));
        double Shown = -1;
        QString Backwards;
        for (int Lap = 1; Lap <= 4; ++Lap) {
            // The task bar text is the running time; it keeps its shape and only moves on.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    const QString Text = IconName();
                    const double Now = ElapsedSeconds(Text);
                    if (Now < Shown)
                        Backwards = QStringLiteral("from %1 s to \"%2\"").arg(Shown).arg(Text);
                    Shown = Now;
                    return Now >= 0.25 * Lap || !Backwards.isEmpty();
                }(),
                5000);
            QVERIFY2(Backwards.isEmpty(), qPrintable(Backwards));
            TSpan Span{};
            QVERIFY(Press(QStringLiteral("space"), Span));
            Laps << Span;
        }
        QVERIFY(Press(QStringLiteral("Escape"), Stopped));
        QTRY_COMPARE_WITH_TIMEOUT(IconName(), IdleTitle(), 5000);

        TLog Log;
        QString Why;
        QVERIFY2(ParseLog(CopyLog(), Log, Why), qPrintable(Why));
        QCOMPARE(Log.Start, 0.0);
        QCOMPARE(Log.Laps.size(), Laps.size());

        // A logged time is the text of the last tick before the key was handled, cut to
        // hundredths: it trails the key by up to one tick (55 ms, plus the timer's lateness and
        // the 10 ms cut, which a second tick covers). Where the program saw each key is known
        // only to lie between the moments the test sent it and xdotool returned, plus the time
        // the program takes to read a queued event on a busy machine: Allowance.
        constexpr double Allowance = 0.1;
        const auto Check = [&](const char *What, double Logged, const TSpan &Key) {
            const double Low = Key.From - Started.To - 2 * Tick - Allowance;
            const double High = Key.To - Started.From + Allowance;
            if (Logged < Low || Logged > High)
                qWarning("%s logged %.2f s, outside %.3f..%.3f s", What, Logged, Low, High);
            return Logged >= Low && Logged <= High;
        };
        double Before = Log.Start;
        for (int I = 0; I < Laps.size(); ++I) {
            QVERIFY2(Log.Laps[I] >= Before, qPrintable(QStringLiteral("lap %1").arg(I + 1)));
            QVERIFY(Check("a lap", Log.Laps[I], Laps[I]));
            Before = Log.Laps[I];
        }
        QVERIFY(Log.Stop >= Before);
        QVERIFY(Check("the stop", Log.Stop, Stopped));
    }
    // A new time zone while running (/etc/localtime rewritten, as a system update or a user who
    // travels does) shows in the very next log line: the stop line is eight hours behind the
    // start line after a move from three hours east of Greenwich to five hours west.
    void zoneChangeShowsInTheNextLine()
    {
        if (!X->Run(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}).Ok)
            QSKIP("no mount namespace may be made here to change the zone in");
        X->End(Sw.Process);
        QTemporaryDir Dir;
        QVERIFY(Dir.isValid());
        const QString Zone = Dir.filePath(QStringLiteral("localtime"));
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/zoneinfo/Etc/GMT-3"), Zone));
        // The program sees Zone as /etc/localtime, in a mount namespace of its own.
        const QString Wrapper = Dir.filePath(QStringLiteral("in-zone"));
        {
            QFile Script(Wrapper);
            QVERIFY(Script.open(QIODevice::WriteOnly));
            Script.write(
                "#!/bin/sh\n"
                "exec unshare -m sh -c 'mount --bind \"$0\" /etc/localtime && exec \"$1\"' "
                "\"$ZONE\" \"$PROGRAM\"\n");
        }
        QVERIFY(QFile::setPermissions(Wrapper, QFile::ReadOwner | QFile::ExeOwner));
        QProcessEnvironment Env = X->Environment();
        Env.insert(QStringLiteral("ZONE"), Zone);
        Env.insert(QStringLiteral("PROGRAM"), QStringLiteral(STOPWATCH_EXE));
        QString Why;
        QVERIFY2(StartStopwatch(*X, Wrapper, Sw, Why, Env), qPrintable(Why));

        QVERIFY(X->Key(QStringLiteral("F5")));
        QTRY_VERIFY_WITH_TIMEOUT(Running(), 5000);
        // Rewritten in place in a later second than it was made, as glibc tells changes apart.
        QTRY_VERIFY_WITH_TIMEOUT(ElapsedSeconds(IconName()) >= 1.2, 5000);
        QFile Source(QStringLiteral("/usr/share/zoneinfo/Etc/GMT+5"));
        QFile Target(Zone);
        QVERIFY(Source.open(QIODevice::ReadOnly));
        QVERIFY(Target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(Target.write(Source.readAll()) > 0);
        Target.close();
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_VERIFY_WITH_TIMEOUT(!Running(), 5000);

        const QStringList Lines = CopyLog().split(QLatin1Char('\n'));
        QString StartLine, StopLine;
        for (const QString &Line : Lines) {
            if (Line.startsWith(QStringLiteral("СТАРТ: ")))
                StartLine = Line;
            if (Line.startsWith(QStringLiteral("СТОП : ")))
                StopLine = Line;
        }
        const int Start = SecondOfDay(StartLine);
        const int Stop = SecondOfDay(StopLine);
        QVERIFY2(Start >= 0 && Stop >= 0, qPrintable(Lines.join(QLatin1Char('|'))));
        // Eight hours back, less the few seconds the run took.
        const int Back = ((Start - Stop) % 86400 + 86400) % 86400;
        QVERIFY2(Back > 8 * 3600 - 30 && Back <= 8 * 3600,
                 qPrintable(StartLine + QStringLiteral(" / ") + StopLine));
    }
};

QTEST_GUILESS_MAIN(TestE2eKeys)
#include "tst_e2e_keys.moc"
