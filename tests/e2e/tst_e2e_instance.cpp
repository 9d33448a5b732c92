// A second copy of the real program, refused with a message box that is read off the screen.
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Stopwatch.h"
#include "XSession.h"

class TestE2eInstance : public QObject
{
    Q_OBJECT

    std::unique_ptr<TXSession> X;
    QTemporaryDir Shots;

    // The box's text as a user reads it: its picture, enlarged three times (Lanczos, which the
    // recogniser reads more surely than blocky pixels), through OCR. Russian with English,
    // since the file name in it is Latin.
    QString ReadOffScreen(const QString &Window, QString &Why) const
    {
        const QString Shot = Shots.filePath(QStringLiteral("box-%1.png").arg(Window));
        const TRun Grab = X->Run(QStringLiteral("import"),
                                 {QStringLiteral("-window"), Window, QStringLiteral("-resize"),
                                  QStringLiteral("300%"), Shot});
        if (!Grab.Ok) {
            Why = Grab.Why;
            return QString();
        }
        const TRun Ocr = X->Run(
            QStringLiteral("tesseract"),
            {Shot, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("rus+eng")}, 60000);
        if (!Ocr.Ok)
            Why = Ocr.Why;
        return QString::fromUtf8(Ocr.Out);
    }

private slots:
    void initTestCase()
    {
        X = std::make_unique<TXSession>();
        QVERIFY2(X->Start(), qPrintable(X->Why()));
        const QString Missing =
            MissingTools({QStringLiteral("import"), QStringLiteral("tesseract")});
        QVERIFY2(Missing.isEmpty(), qPrintable(Missing));
        const TRun Langs = X->Run(QStringLiteral("tesseract"), {QStringLiteral("--list-langs")});
        QVERIFY2(Langs.Text().split(QLatin1Char('\n')).contains(QStringLiteral("rus")),
                 "no Russian data for tesseract: Debian package tesseract-ocr-rus");
        QVERIFY(Shots.isValid());
    }

    void cleanupTestCase() { X.reset(); }

    void secondCopyIsRefusedUntilFirstEnds()
    {
        const QString Exe = QStringLiteral(STOPWATCH_EXE);
        TStopwatch First;
        QString Why;
        QVERIFY2(StartStopwatch(*X, Exe, First, Why), qPrintable(Why));
        // Both windows open centred and the first stays on top: move it aside, or it hides
        // the box that is to be read. Not into the corner: its frame's close button, used
        // below, must stay on the screen.
        QVERIFY(X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), First.Window,
                                                   QStringLiteral("60"), QStringLiteral("60")})
                    .Ok);
        QTRY_VERIFY_WITH_TIMEOUT(
            (X->Geometry(First.Window).topLeft() - QPoint(60, 60)).manhattanLength() < 40, 5000);

        QProcess *Second = X->Launch(Exe);
        QVERIFY2(Second, qPrintable(X->Why()));
        const QString Name = QFileInfo(Exe).completeBaseName();
        const QString Box =
            X->WaitForWindow(Second->processId(), QStringLiteral("^") + Name + QStringLiteral("$"));
        QVERIFY2(!Box.isEmpty(), "no box captioned with the program's name");
        QCOMPARE(X->Property(Box, QStringLiteral("_NET_WM_NAME")), Name);
        // Nothing else of the second copy shows, its main window least of all.
        QCOMPARE(X->Windows(Second->processId()), QStringList{Box});

        const QString Expected = QStringLiteral("Одна копия приложения : \"%1\" - уже работает")
                                     .arg(QFileInfo(Exe).fileName());
        const QString Read = ReadOffScreen(Box, Why);
        QVERIFY2(Why.isEmpty(), qPrintable(Why));
        // The first line is the message; below it is only the button, whose icon and two
        // letters the recogniser reads as it pleases.
        const QString FirstLine = Read.trimmed().section(QLatin1Char('\n'), 0, 0).simplified();
        QCOMPARE(FirstLine, Expected);

        QTRY_COMPARE_WITH_TIMEOUT(X->ActiveWindow(), Box, 5000);
        QVERIFY(X->Key(QStringLiteral("Return")));
        QTRY_COMPARE_WITH_TIMEOUT(Second->state(), QProcess::NotRunning, 5000);
        QCOMPARE(Second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Second->exitCode(), 1);

        QCOMPARE(First.Process->state(), QProcess::Running);
        QVERIFY(X->Geometry(First.Window).isValid());
        QVERIFY(CloseByWindowManager(*X, First.Window));
        QTRY_COMPARE_WITH_TIMEOUT(First.Process->state(), QProcess::NotRunning, 5000);
        QCOMPARE(First.Process->exitCode(), 0);

        // The lock went with the first copy.
        TStopwatch Third;
        QVERIFY2(StartStopwatch(*X, Exe, Third, Why), qPrintable(Why));
        QVERIFY(CloseByWindowManager(*X, Third.Window));
        QTRY_COMPARE_WITH_TIMEOUT(Third.Process->state(), QProcess::NotRunning, 5000);
        QCOMPARE(Third.Process->exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestE2eInstance)
#include "tst_e2e_instance.moc"
