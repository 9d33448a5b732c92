// The Windows edition's single-instance guard under Wine: a second copy is refused with a box
// above the first copy's window, also when its file name is spelt in other letter case, names
// Windows' ANSI code page cannot spell are told apart, a refusal on the screen holds nothing,
// and a start after a killed copy succeeds.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "Wine.h"
#include "XSession.h"

class TestWin32Instance : public TE2eTest
{
    Q_OBJECT

public:
    TestWin32Instance()
        : TE2eTest(
              {QStringLiteral("import"), QStringLiteral("convert"), QStringLiteral("tesseract")},
              false)
    {
    }

private:
    std::unique_ptr<TWine> Wine;
    QTemporaryDir Work;
    QList<QProcess *> Copies;
    QString Arch;

    QProcess *Launch(const QString &Exe, const QString &Locale = QStringLiteral("ru_RU.UTF-8"))
    {
        QProcess *Copy = Wine->Launch(*X, Arch, Exe, {}, Locale);
        if (Copy)
            Copies << Copy;
        return Copy;
    }

    // A copy whose main window has come.
    bool Start(const QString &Exe, TRunningCopy &Out, QString &Why,
               const QString &Locale = QStringLiteral("ru_RU.UTF-8"))
    {
        Out.Process = Launch(Exe, Locale);
        if (!Out.Process) {
            Why = X->Why();
            return false;
        }
        Out.Window = X->WaitForWindow(Out.Process->processId(),
                                      QStringLiteral("^") + Caption() + QStringLiteral("$"), 60000);
        if (Out.Window.isEmpty()) {
            QStringList Shown;
            for (const QString &W : X->Windows(Out.Process->processId()))
                Shown << X->Property(W, QStringLiteral("_NET_WM_NAME"));
            Why = QStringLiteral("%1 showed no main window but [%2]")
                      .arg(QFileInfo(Exe).fileName(), Shown.join(QStringLiteral(", ")));
            return false;
        }
        return true;
    }

    // A copy that is refused: its box, captioned with the instance name, and nothing else.
    QString RefusalBox(QProcess *Copy, const QString &Name)
    {
        const QString Box = X->WaitForWindow(
            Copy->processId(), QStringLiteral("^") + Name + QStringLiteral("$"), 60000);
        if (Box.isEmpty() || X->Windows(Copy->processId()) != QStringList{Box})
            return QString();
        return Box;
    }

    // OK on the box, which ends the refused copy with status 1. Wine drops a key that comes
    // while it is still activating the box, and a window that has just opened may take the
    // activation back: activate and press again until the box goes.
    bool Dismiss(QProcess *Copy, const QString &Box)
    {
        bool Ended = false;
        for (int Try = 0; Try < 5 && !Ended; ++Try) {
            X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), Box});
            if (QTest::qWaitFor([&] { return X->ActiveWindow() == Box; }, 3000))
                X->Key(QStringLiteral("Return"));
            Ended = QTest::qWaitFor([&] { return Copy->state() == QProcess::NotRunning; }, 3000);
        }
        return Ended && Copy->exitStatus() == QProcess::NormalExit && Copy->exitCode() == 1;
    }

    bool Close(TRunningCopy &Copy)
    {
        return CloseByWindowManager(*X, Copy.Window) &&
               QTest::qWaitFor([&] { return Copy.Process->state() == QProcess::NotRunning; },
                               10000) &&
               Copy.Process->exitCode() == 0;
    }

    // The box's text as a user reads it, through OCR of its picture, enlarged three times: Wine's
    // box reads surely so, where a larger picture of the screen lost the case of a letter.
    QString ReadOffScreen(const QString &Window, QString &Why,
                          const QString &Languages = QStringLiteral("rus+eng")) const
    {
        const QString Shot = Work.filePath(QStringLiteral("box-%1.png").arg(Window));
        const TRun Grab = X->Run(QStringLiteral("import"),
                                 {QStringLiteral("-window"), Window, QStringLiteral("-resize"),
                                  QStringLiteral("300%"), Shot});
        if (!Grab.Ok) {
            Why = Grab.Why;
            return QString();
        }
        const TRun Ocr =
            X->Run(QStringLiteral("tesseract"),
                   {Shot, QStringLiteral("-"), QStringLiteral("-l"), Languages}, 60000);
        if (!Ocr.Ok)
            Why = Ocr.Why;
        return QString::fromUtf8(Ocr.Out);
    }

    // The program under another file name, in the test's own folder.
    QString CopyAs(const QString &Exe, const QString &FileName)
    {
        const QString Path = Work.filePath(FileName);
        QFile::remove(Path);
        return QFile::copy(Exe, Path) ? Path : QString();
    }

    // The row's build, kept in Arch for Start(); false when this machine cannot run it.
    bool Prepare(QString &Exe) { return ArchRow(Arch, Exe); }

private slots:
    void initTestCase()
    {
        if (const QString Why = NoneBuilt(); !Why.isEmpty())
            QSKIP(qPrintable(Why));
        TE2eTest::initTestCase();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Work.isValid());
        const TRun Langs = X->Run(QStringLiteral("tesseract"), {QStringLiteral("--list-langs")});
        QVERIFY2(Langs.Text().split(QLatin1Char('\n')).contains(QStringLiteral("rus")),
                 "no Russian data for tesseract: Debian package tesseract-ocr-rus");
        Wine = std::make_unique<TWine>();
        QVERIFY2(Wine->Make(), qPrintable(Wine->Why()));
    }

    void cleanup()
    {
        for (QProcess *Copy : std::as_const(Copies))
            X->End(Copy);
        Copies.clear();
        TE2eTest::cleanup();
    }

    void cleanupTestCase()
    {
        TE2eTest::cleanupTestCase();
        Wine.reset();
    }

    void secondCopyIsRefused_data() { ArchTable(); }
    void secondCopyIsRefused()
    {
        QString Exe, Why;
        if (!Prepare(Exe))
            QSKIP(qPrintable(NotRunHere(Arch)));
        TRunningCopy First;
        QVERIFY2(Start(Exe, First, Why), qPrintable(Why));

        QProcess *Second = Launch(Exe);
        QVERIFY(Second);
        const QString Box = RefusalBox(Second, QStringLiteral("stopwatch"));
        QVERIFY2(!Box.isEmpty(), "no box captioned \"stopwatch\", or more than the box");
        // Above the first copy's window, which stays on top: later in the stacking order, and
        // readable where it opened, nothing moved.
        const QStringList Stacking =
            X->Run(QStringLiteral("xprop"),
                   {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")})
                .Text()
                .section(QLatin1Char('#'), 1)
                .split(QLatin1Char(','), Qt::SkipEmptyParts);
        QList<qulonglong> Order;
        for (const QString &Id : Stacking)
            Order << Id.trimmed().toULongLong(nullptr, 0);
        QVERIFY2(Order.indexOf(Box.toULongLong()) > Order.indexOf(First.Window.toULongLong()),
                 qPrintable(Stacking.join(QLatin1Char(','))));
        QVERIFY(X->Property(Box, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
        const QString Read = ReadOffScreen(Box, Why);
        QVERIFY2(Why.isEmpty(), qPrintable(Why));
        // The box wraps the message; below it is only the button.
        const QString Expected =
            QStringLiteral("Одна копия приложения : \"stopwatch.exe\" - уже работает");
        QVERIFY2(Read.simplified().startsWith(Expected), qPrintable(Read));

        QVERIFY(Dismiss(Second, Box));
        QCOMPARE(First.Process->state(), QProcess::Running);
        QVERIFY(X->Geometry(First.Window).isValid());
        QVERIFY(Close(First));
    }

    // The longest file name, in one piece with nowhere to break it: the box keeps within the
    // screen and shows it whole, up to the closing quote and the words after it.
    void longNameShowsWhole_data() { ArchTable(); }
    void longNameShowsWhole()
    {
        QString Exe, Why;
        if (!Prepare(Exe))
            QSKIP(qPrintable(NotRunHere(Arch)));
        QVERIFY(QDir().mkpath(Work.filePath(Arch)));
        const QString Name = QStringLiteral("0123456789").repeated(26).left(251);
        const QString Long = CopyAs(Exe, Arch + QLatin1Char('/') + Name + QStringLiteral(".exe"));
        QVERIFY(!Long.isEmpty());
        TRunningCopy First;
        QVERIFY2(Start(Long, First, Why), qPrintable(Why));
        QProcess *Second = Launch(Long);
        QVERIFY(Second);
        const QString Box = RefusalBox(Second, Name);
        QVERIFY2(!Box.isEmpty(), "no box captioned with the long name, or more than the box");
        const QString Read = ReadOffScreen(Box, Why);
        QVERIFY2(Why.isEmpty(), qPrintable(Why));
        CheckRefusalWhole(*X, Box, Read);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Dismiss(Second, Box));
        QVERIFY(Close(First));
    }

    // Windows' file names ignore letter case: STOPWATCH.EXE, started by a shortcut or a script
    // that spells it so, is the program that runs as stopwatch.exe. The box spells it as started.
    void letterCaseIsOneCopy_data() { ArchTable(); }
    void letterCaseIsOneCopy()
    {
        QString Exe, Why;
        if (!Prepare(Exe))
            QSKIP(qPrintable(NotRunHere(Arch)));
        QVERIFY(QDir().mkpath(Work.filePath(Arch)));
        const QString Upper = CopyAs(Exe, Arch + QStringLiteral("/STOPWATCH.EXE"));
        QVERIFY(!Upper.isEmpty());
        TRunningCopy First;
        QVERIFY2(Start(Exe, First, Why), qPrintable(Why));
        QProcess *Second = Launch(Upper);
        QVERIFY(Second);
        const QString Box = RefusalBox(Second, QStringLiteral("STOPWATCH"));
        QVERIFY2(!Box.isEmpty(), "no box captioned \"STOPWATCH\", or more than the box");
        // Capital Latin letters read as their Cyrillic twins where Russian is allowed: the
        // message in Russian, the name in English.
        const QString Read = ReadOffScreen(Box, Why);
        QVERIFY2(Why.isEmpty(), qPrintable(Why));
        QVERIFY2(Read.simplified().startsWith(QStringLiteral("Одна копия приложения : \"")) &&
                     Read.simplified().contains(QStringLiteral("\" - уже работает")),
                 qPrintable(Read));
        // The recogniser splits a word of capitals now and then.
        QString Name = ReadOffScreen(Box, Why, QStringLiteral("eng"));
        QVERIFY2(Why.isEmpty(), qPrintable(Why));
        QVERIFY2(Name.remove(QLatin1Char(' ')).contains(QStringLiteral("\"STOPWATCH.EXE\"")),
                 qPrintable(Name));
        QVERIFY(Dismiss(Second, Box));
        QCOMPARE(First.Process->state(), QProcess::Running);
        QVERIFY(Close(First));
    }

    // Under an English locale the ANSI code page is 1252, which spells no Cyrillic letter.
    void namesTheCodePageCannotSpell_data() { ArchTable(); }
    void namesTheCodePageCannotSpell()
    {
        QString Exe, Why;
        if (!Prepare(Exe))
            QSKIP(qPrintable(NotRunHere(Arch)));
        const QString Locale = QStringLiteral("en_US.UTF-8");
        const QString Seconds = CopyAs(Exe, QStringLiteral("секунд.exe"));
        const QString Minutes = CopyAs(Exe, QStringLiteral("минуты.exe"));
        QVERIFY(!Seconds.isEmpty() && !Minutes.isEmpty());
        TRunningCopy A, B;
        QVERIFY2(Start(Seconds, A, Why, Locale), qPrintable(Why));
        QVERIFY2(Start(Minutes, B, Why, Locale), qPrintable(Why));
        // The same name is still refused, and the box names it.
        QProcess *Again = Launch(Seconds, Locale);
        QVERIFY(Again);
        const QString Box = RefusalBox(Again, QStringLiteral("секунд"));
        QVERIFY2(!Box.isEmpty(), "no box captioned \"секунд\"");
        QVERIFY(Dismiss(Again, Box));
        // The later window lies on top, over the other's close button.
        QVERIFY(Close(B));
        QVERIFY(Close(A));
    }

    void refusalOnScreenHoldsNothing_data() { ArchTable(); }
    void refusalOnScreenHoldsNothing()
    {
        QString Exe, Why;
        if (!Prepare(Exe))
            QSKIP(qPrintable(NotRunHere(Arch)));
        TRunningCopy First;
        QVERIFY2(Start(Exe, First, Why), qPrintable(Why));
        QProcess *Refused = Launch(Exe);
        QVERIFY(Refused);
        const QString Box = RefusalBox(Refused, QStringLiteral("stopwatch"));
        QVERIFY(!Box.isEmpty());
        QVERIFY(Close(First));
        // The refused copy still shows its box; a new start goes ahead all the same.
        QCOMPARE(Refused->state(), QProcess::Running);
        TRunningCopy Next;
        QVERIFY2(Start(Exe, Next, Why), qPrintable(Why));
        QVERIFY(Dismiss(Refused, Box));
        QCOMPARE(Next.Process->state(), QProcess::Running);
        QVERIFY(Close(Next));
    }

    void startAfterKill_data() { ArchTable(); }
    void startAfterKill()
    {
        QString Exe, Why;
        if (!Prepare(Exe))
            QSKIP(qPrintable(NotRunHere(Arch)));
        TRunningCopy First;
        QVERIFY2(Start(Exe, First, Why), qPrintable(Why));
        First.Process->kill(); // SIGKILL: the program has no say
        QTRY_COMPARE_WITH_TIMEOUT(First.Process->state(), QProcess::NotRunning, 10000);
        TRunningCopy Next;
        QVERIFY2(Start(Exe, Next, Why), qPrintable(Why));
        QVERIFY(Close(Next));
    }
};

QTEST_GUILESS_MAIN(TestWin32Instance)
#include "tst_win32_instance.moc"
