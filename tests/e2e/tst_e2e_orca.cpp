#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <signal.h>
#include <unistd.h>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "Tools.h"
#include "XSession.h"
#include "core/Texts.h"

// A blind user's run with a real screen reader: Orca with speech-dispatcher and espeak-ng on a
// private session bus, its speech going to a null sound card. What Orca says is read from its
// debug file, polled; the keys are sent from outside, as the user presses them. The functions run
// in order, on one copy of the program, as one user's session.
class TestE2eOrca : public TE2eTest
{
    Q_OBJECT

public:
    TestE2eOrca()
        : TE2eTest({QStringLiteral("orca"), QStringLiteral("speech-dispatcher"),
                    QStringLiteral("dbus-daemon"), QStringLiteral("script")},
                   false)
    {
    }

private:
    QString FSpeech; // Orca's debug file
    QProcessEnvironment FEnv;
    double FStarted = 0; // the test's own clock when the run began
    qint64 FOrca = 0;    // Orca's process

    // Where the debug file ends now: what is said after it is new.
    qint64 Mark() const { return QFileInfo(FSpeech).size(); }

    // Everything Orca has said since From, an utterance each.
    QStringList Said(qint64 From) const
    {
        QFile File(FSpeech);
        if (!File.open(QIODevice::ReadOnly) || !File.seek(From))
            return {};
        const QString Text = QString::fromUtf8(File.readAll());
        // "SPEECH OUTPUT: '…'" then the voice, in braces or brackets; an utterance may hold line
        // breaks.
        static const QRegularExpression Utterance(
            QStringLiteral("SPEECH OUTPUT: '(.*?)'\\s*[\\[{]"),
            QRegularExpression::DotMatchesEverythingOption);
        QStringList Out;
        for (auto It = Utterance.globalMatch(Text); It.hasNext();)
            Out << It.next().captured(1).simplified();
        return Out;
    }

    // Waits until Orca has said, since From, something that Wanted accepts; the first such
    // utterance, or empty with everything said in the warning.
    QString WaitFor(qint64 From, const std::function<bool(const QString &)> &Wanted,
                    int TimeoutMs = 30000) const
    {
        QString Found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QString &Line : Said(From))
                    if (Wanted(Line)) {
                        Found = Line;
                        return true;
                    }
                return false;
            },
            TimeoutMs);
        if (Found.isEmpty())
            qWarning("Orca said: %s", qPrintable(Said(From).join(QStringLiteral(" | "))));
        return Found;
    }
    QString WaitFor(qint64 From, const QString &Part, int TimeoutMs = 30000) const
    {
        return WaitFor(
            From, [&](const QString &Line) { return Line.contains(Part); }, TimeoutMs);
    }

    // Presses one of Orca's own keys and waits for its answer: the first thing said after Orca
    // names the command it runs, so that what an earlier key had Orca say is not taken for it.
    QString Command(const QString &Key)
    {
        const qint64 From = Mark();
        if (!X->Key(Key))
            return QString();
        QString Answer;
        (void)QTest::qWaitFor(
            [&] {
                QFile File(FSpeech);
                if (!File.open(QIODevice::ReadOnly) || !File.seek(From))
                    return false;
                const QByteArray Text = File.readAll();
                const qsizetype Handler = Text.indexOf("INFO: Handler is ");
                if (Handler < 0)
                    return false;
                const QStringList After = Said(From + Handler);
                if (!After.isEmpty())
                    Answer = After.first();
                return !After.isEmpty();
            },
            30000);
        if (Answer.isEmpty())
            qWarning("no answer to %s; Orca said: %s", qPrintable(Key),
                     qPrintable(Said(From).join(QStringLiteral(" | "))));
        return Answer;
    }

    // Presses a key and waits until Orca says what contains Part: the utterance.
    QString Press(const QString &Key, const QString &Part)
    {
        const qint64 From = Mark();
        if (!X->Key(Key))
            return QString();
        return WaitFor(From, Part);
    }

private slots:
    void initTestCase();
    // One copy for the whole session: it is not ended after each function.
    void cleanup() {}
    void focusWalk();
    void whereAmI();
    void checkBox();
    void silentRun();
    void runningTimeOnRequest();
    void lap();
    void stop();
    void logLineByLine();
    void settingsPage();
    void refusalBox();
    void cleanupTestCase()
    {
        // The next Orca of this user could not start while this one is still ending.
        if (FOrca > 0 && ::kill(pid_t(FOrca), SIGTERM) == 0)
            (void)QTest::qWaitFor([&] { return ::kill(pid_t(FOrca), 0) != 0; }, 20000);
        TE2eTest::cleanupTestCase();
    }
};

void TestE2eOrca::initTestCase()
{
    TE2eTest::initTestCase();
    if (QTest::currentTestFailed())
        return;
    // Orca starts only where no other Orca of the user runs, which the test may not end: one
    // the user reads with, or a test's before this one that is still ending.
    const auto OtherOrcas = [] {
        return RunTool(QStringLiteral("pgrep"), {QStringLiteral("-u"), QString::number(::getuid()),
                                                 QStringLiteral("-x"), QStringLiteral("orca")})
            .Ok;
    };
    if (!QTest::qWaitFor([&] { return !OtherOrcas(); }, 20000))
        QSKIP("another Orca runs for this user, and Orca runs only once for each user");
    const QString Launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    QVERIFY2(QFileInfo(Launcher).isExecutable(),
             "no at-spi-bus-launcher: Debian package at-spi2-core");
    QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/lib/speech-dispatcher-modules/sd_espeak-ng")),
             "no espeak-ng for speech-dispatcher: Debian package speech-dispatcher-espeak-ng");

    FEnv = X->Environment();
    const QString Home = FEnv.value(QStringLiteral("HOME"));
    const QString Config = FEnv.value(QStringLiteral("XDG_CONFIG_HOME"));
    // No sound card: speech goes to ALSA's null device. Through PulseAudio, which is not there,
    // speech-dispatcher would hold Orca up.
    QVERIFY(QDir().mkpath(Home) && QDir().mkpath(Config + QStringLiteral("/speech-dispatcher")));
    {
        QFile Alsa(Home + QStringLiteral("/.asoundrc"));
        QVERIFY(Alsa.open(QIODevice::WriteOnly));
        Alsa.write("pcm.!default { type null }\n");
        QFile System(QStringLiteral("/etc/speech-dispatcher/speechd.conf"));
        QVERIFY2(System.open(QIODevice::ReadOnly), "no /etc/speech-dispatcher/speechd.conf");
        QFile Own(Config + QStringLiteral("/speech-dispatcher/speechd.conf"));
        QVERIFY(Own.open(QIODevice::WriteOnly));
        Own.write(System.readAll() + "\nAudioOutputMethod \"alsa\"\n");
    }
    // The Russian the user hears, and Orca's own words in it.
    FEnv.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    FEnv.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));

    // A session bus of the test's own, with the accessibility bus on it.
    QProcess *Bus = X->Launch(QStringLiteral("dbus-daemon"),
                              {QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")},
                              FEnv);
    QVERIFY2(Bus, qPrintable(X->Why()));
    QVERIFY(QTest::qWaitFor([&] { return Bus->canReadLine() || Bus->state() != QProcess::Running; },
                            20000));
    const QString Address = QString::fromLatin1(Bus->readLine().trimmed());
    QVERIFY2(!Address.isEmpty(), Bus->readAllStandardError().constData());
    FEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), Address);
    QVERIFY2(X->Launch(Launcher, {QStringLiteral("--launch-immediately")}, FEnv),
             qPrintable(X->Why()));

    // speech-dispatcher in the foreground, so that it ends with the test; Orca would start one
    // that outlives it.
    const QString Socket = X->RuntimeDir() + QStringLiteral("/speech-dispatcher/speechd.sock");
    QVERIFY(QDir().mkpath(QFileInfo(Socket).path()));
    FEnv.insert(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") + Socket);
    QVERIFY2(X->Launch(QStringLiteral("speech-dispatcher"),
                       {QStringLiteral("--run-single"), QStringLiteral("--timeout"),
                        QStringLiteral("0"), QStringLiteral("--communication-method"),
                        QStringLiteral("unix_socket"), QStringLiteral("--socket-path"), Socket},
                       FEnv),
             qPrintable(X->Why()));
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(Socket); }, 30000),
             "speech-dispatcher made no socket");

    // Orca writes its debug file through a buffer of some kilobytes, which a quiet window fills
    // only after tens of seconds; a line at a time to a terminal. So it runs on a terminal of
    // script's, which copies each line to the file at once. Orca refuses to start beside
    // another process named orca of the same user, such as the user's own screen reader or
    // another test's, and would end them if asked to replace them: under Python's name it
    // meets neither.
    FSpeech = Home + QStringLiteral("/orca-debug.out");
    QProcess *Orca = X->Launch(
        QStringLiteral("script"),
        {QStringLiteral("--quiet"), QStringLiteral("--flush"), QStringLiteral("--echo"),
         QStringLiteral("never"), QStringLiteral("--command"),
         QStringLiteral("exec /usr/bin/python3 \"$(command -v orca)\" --debug-file=/dev/tty"),
         FSpeech},
        FEnv);
    QVERIFY2(Orca, qPrintable(X->Why()));
    // Orca says so once it is ready, in Russian.
    const QString Ready = QStringLiteral("Чтение с экрана");
    (void)QTest::qWaitFor(
        [&] { return !Said(0).filter(Ready).isEmpty() || Orca->state() != QProcess::Running; },
        60000);
    if (Said(0).filter(Ready).isEmpty()) {
        QFile Debug(FSpeech);
        (void)Debug.open(QIODevice::ReadOnly);
        qWarning("Orca, last: %s", Debug.readAll().right(3000).constData());
        QFAIL("Orca never spoke");
    }
    // Orca itself, which script started: ended first and waited for at the end.
    QFile Children(QStringLiteral("/proc/%1/task/%1/children").arg(Orca->processId()));
    if (Children.open(QIODevice::ReadOnly))
        FOrca = Children.readAll().trimmed().toLongLong();
    QVERIFY(FOrca > 0);

    const qint64 From = Mark();
    QProcessEnvironment Env = FEnv;
    Env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    QString Why;
    QVERIFY2(StartStopwatch(*X, QStringLiteral(STOPWATCH_EXE), Sw, Why, Env), qPrintable(Why));
    FEnv = Env;
    // The window opens with the focus on Старт.
    QVERIFY(!WaitFor(From, QString::fromUtf8(Texts::BitBtn1)).isEmpty());
}

// Tab and Shift+Tab through the window: each control's name and role, the check box's state.
void TestE2eOrca::focusWalk()
{
    const QString Button = QStringLiteral("кнопка");
    const struct {
        const char *Key;
        QString Name;
        QString Also;
    } Steps[] = {
        {"Tab", QString::fromUtf8(Texts::BitBtn2), Button},
        {"Tab", QString::fromUtf8(Texts::BitBtn3), Button},
        {"Tab", QString::fromUtf8(Texts::GroupBox2).trimmed(), QStringLiteral("текст")},
        {"Tab", QString::fromUtf8(Texts::CheckBox1), QStringLiteral("отмечено")},
        {"shift+Tab", QString::fromUtf8(Texts::GroupBox2).trimmed(), QStringLiteral("текст")},
        {"shift+Tab", QString::fromUtf8(Texts::BitBtn3), Button},
        {"Tab", QString::fromUtf8(Texts::GroupBox2).trimmed(), QStringLiteral("текст")},
        {"Tab", QString::fromUtf8(Texts::CheckBox1), QStringLiteral("флажок")},
    };
    for (const auto &Step : Steps) {
        const QString Said = Press(QString::fromLatin1(Step.Key), Step.Name);
        QVERIFY2(!Said.isEmpty(), qPrintable(Step.Name));
        QVERIFY2(Said.startsWith(Step.Name) && Said.contains(Step.Also), qPrintable(Said));
    }
}

// "Where am I" (the keypad's Enter) names the control that has the focus, and takes no lap.
void TestE2eOrca::whereAmI()
{
    const QString Said = Press(QStringLiteral("KP_Enter"), QString::fromUtf8(Texts::CheckBox1));
    QVERIFY(!Said.isEmpty());
    QVERIFY2(!Said.contains(QString::fromUtf8(Texts::PageWork)), qPrintable(Said));
}

// Space toggles the check box and its new state is said.
void TestE2eOrca::checkBox()
{
    qint64 From = Mark();
    QVERIFY(X->Key(QStringLiteral("space")));
    QVERIFY(!WaitFor(From, [](const QString &L) {
                 return L.startsWith(QStringLiteral("не отмечено"));
             }).isEmpty());
    From = Mark();
    QVERIFY(X->Key(QStringLiteral("space")));
    QVERIFY(!WaitFor(From, [](const QString &L) {
                 return L.startsWith(QStringLiteral("отмечено"));
             }).isEmpty());
}

// A run says nothing by itself: only the key's echo, however many ticks pass.
void TestE2eOrca::silentRun()
{
    const qint64 From = Mark();
    // Before the key, so that the run is never older than the test's clock says.
    FStarted = BootSeconds();
    QVERIFY(X->Key(QStringLiteral("F5")));
    QVERIFY(!WaitFor(From, QStringLiteral("F5")).isEmpty());
    // About fifty ticks; the caption changes a dozen times.
    QTest::qWait(3000);
    const QStringList Said = this->Said(From);
    QCOMPARE(Said, QStringList{QStringLiteral("F5")});
}

// Flat review of the display, during the run: the time as it is when read, each time.
void TestE2eOrca::runningTimeOnRequest()
{
    const QRegularExpression Elapsed(QStringLiteral("(\\d{3,}):(\\d\\d):(\\d\\d)\\.(\\d\\d)"));
    const auto Seconds = [&](const QString &Line) {
        const QRegularExpressionMatch M = Elapsed.match(Line);
        return M.hasMatch() ? M.captured(1).toInt() * 3600 + M.captured(2).toInt() * 60 +
                                  M.captured(3).toInt() + M.captured(4).toInt() / 100.0
                            : -1.0;
    };
    QVERIFY(Command(QStringLiteral("KP_Subtract")).contains(QStringLiteral("осмотр")));
    // Up the review's lines from the check box to the one that holds the running time. The
    // log's lines hold times too: its start line, and a lap's if one of Orca's keys reached the
    // window (see lap()).
    const QRegularExpression LogLine(QStringLiteral("^(\\d+\\.|СТАРТ|СТОП)"));
    QString Line;
    for (int I = 0; I < 15 && Line.isEmpty(); ++I) {
        const QString Said = Command(QStringLiteral("KP_Home"));
        if (Seconds(Said) >= 0 && !LogLine.match(Said).hasMatch())
            Line = Said;
    }
    QVERIFY2(!Line.isEmpty(), "no line of flat review held the running time");
    // Read again, later: the time read is the time then, not the first one.
    double Previous = Seconds(Line);
    for (int Again = 0; Again < 2; ++Again) {
        QTest::qWait(2000);
        const QString Said = Command(QStringLiteral("KP_Up"));
        const double Now = BootSeconds() - FStarted;
        QVERIFY2(Seconds(Said) >= Previous + 0.5, qPrintable(Said));
        // The stopwatch is never ahead of the test's clock, which began before it.
        QVERIFY2(Seconds(Said) <= Now, qPrintable(Said));
        Previous = Seconds(Said);
    }
    QVERIFY(Command(QStringLiteral("KP_Subtract")).contains(QStringLiteral("осмотр")));
}

// A lap is confirmed with its number and time; the focus stays where it was.
void TestE2eOrca::lap()
{
    // Numbered from one, unless one of Orca's keys above reached the window: Qt gives a key to
    // the window when Orca has not claimed it within 100 ms, and building flat review can take
    // Orca that long.
    const QRegularExpression Confirmed(QString::fromUtf8(Texts::BitBtn3) +
                                       QStringLiteral(" (\\d+): \\d{3}:\\d\\d:\\d\\d\\.\\d\\d"));
    const qint64 Before = Mark();
    QVERIFY(X->Key(QStringLiteral("space")));
    const QString Said =
        WaitFor(Before, [&](const QString &L) { return Confirmed.match(L).hasMatch(); });
    QVERIFY(!Said.isEmpty());
    const int Lap = Confirmed.match(Said).captured(1).toInt();
    QVERIFY(Lap >= 1);
    // The focus stayed, and "where am I", one of Orca's own keys, takes no lap.
    const qint64 From = Mark();
    QVERIFY(X->Key(QStringLiteral("KP_Enter")));
    QVERIFY(!WaitFor(From, QString::fromUtf8(Texts::CheckBox1)).isEmpty());
    QTest::qWait(1000);
    for (const QString &Line : this->Said(From))
        QVERIFY2(!Confirmed.match(Line).hasMatch(), qPrintable(Line));
}

// Esc stops, and the stop's time is said.
void TestE2eOrca::stop()
{
    const QString Said =
        Press(QStringLiteral("Escape"), QString::fromUtf8(Texts::BitBtn2) + QStringLiteral(": "));
    QVERIFY(!Said.isEmpty());
    QVERIFY2(QRegularExpression(QStringLiteral(": \\d{3}:\\d\\d:\\d\\d\\.\\d\\d"))
                 .match(Said)
                 .hasMatch(),
             qPrintable(Said));
}

// After Stop the log reads a line at a time as the caret moves up it, each line once.
void TestE2eOrca::logLineByLine()
{
    QVERIFY(!Press(QStringLiteral("shift+Tab"), QString::fromUtf8(Texts::GroupBox2).trimmed())
                 .isEmpty());
    QStringList Read;
    for (int I = 0; I < 12; ++I) {
        const qint64 From = Mark();
        QVERIFY(X->Key(QStringLiteral("Up")));
        // Each press says its line; the top line is said again at the top, and nothing at all
        // said would fail here.
        const QString Said = WaitFor(
            From, [](const QString &L) { return !L.isEmpty() && L != QStringLiteral("Up"); });
        QVERIFY(!Said.isEmpty());
        Read << Said;
        if (Said.contains(QStringLiteral("СТАРТ")))
            break;
    }
    QVERIFY2(Read.last().contains(QStringLiteral("СТАРТ")), qPrintable(Read.join(" | ")));
    QVERIFY2(Read.filter(QStringLiteral("СТОП")).size() == 1, qPrintable(Read.join(" | ")));
    QVERIFY2(Read.filter(QRegularExpression(QStringLiteral("^1\\. \\d{3}:"))).size() == 1,
             qPrintable(Read.join(" | ")));
    for (int I = 1; I < Read.size(); ++I)
        QVERIFY2(Read[I] != Read[I - 1], qPrintable(Read.join(" | ")));
}

// The page without controls is read as it opens.
void TestE2eOrca::settingsPage()
{
    // Back to the tab bar, past the buttons.
    QString Reached;
    for (int I = 0; I < 6 && !Reached.contains(QStringLiteral("вкладок")); ++I) {
        const qint64 At = Mark();
        QVERIFY(X->Key(QStringLiteral("shift+Tab")));
        Reached = WaitFor(At, [](const QString &L) {
            return L.contains(QStringLiteral("кнопка")) || L.contains(QStringLiteral("вкладок"));
        });
    }
    QVERIFY2(Reached.startsWith(QString::fromUtf8(Texts::PageWork)), qPrintable(Reached));
    qint64 From = Mark();
    QVERIFY(X->Key(QStringLiteral("ctrl+Tab")));
    QVERIFY(!WaitFor(From, QString::fromUtf8(Texts::PageSettings)).isEmpty());
    QVERIFY(!WaitFor(From, QString::fromUtf8(Texts::Panel4)).isEmpty());
    // The page with the stopwatch's controls is read as the focus reaches them.
    From = Mark();
    QVERIFY(X->Key(QStringLiteral("ctrl+Tab")));
    QVERIFY(!WaitFor(From, QString::fromUtf8(Texts::PageWork)).isEmpty());
    QTest::qWait(1000);
    for (const QString &Line : Said(From))
        QVERIFY2(!Line.contains(QString::fromUtf8(Texts::Panel4)), qPrintable(Line));
}

// A second copy's refusal box is read whole: its text and its button.
void TestE2eOrca::refusalBox()
{
    const qint64 From = Mark();
    QProcess *Second = X->Launch(QStringLiteral(STOPWATCH_EXE), {}, FEnv);
    QVERIFY2(Second, qPrintable(X->Why()));
    QVERIFY(!WaitFor(From, QStringLiteral("Одна копия приложения")).isEmpty());
    // Its button, named by Qt's translation or not.
    QVERIFY(!WaitFor(From, [](const QString &L) {
                 return L.startsWith(QStringLiteral("ОК")) || L.startsWith(QStringLiteral("OK"));
             }).isEmpty());
    QVERIFY(X->Key(QStringLiteral("Return")));
    QVERIFY(QTest::qWaitFor([&] { return Second->state() == QProcess::NotRunning; }, 20000));
    QCOMPARE(Second->exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestE2eOrca)
#include "tst_e2e_orca.moc"
