// A second copy of the real program, refused with a message box that is read off the screen.
#include <QFileInfo>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Stopwatch.h"
#include "XSession.h"

class TestE2eInstance : public QObject
{
    Q_OBJECT

    std::unique_ptr<TXSession> X;

    // The box's text as a user reads it: the part of the screen where the box is, so that a
    // window over it would be read instead, through OCR. Russian with English, since the file
    // name in it is Latin.
    QString ReadOffScreen(const QString &Window, QString &Why) const
    {
        return X->ReadScreen(X->Geometry(Window), {QStringLiteral("-l"), QStringLiteral("rus+eng")},
                             Why);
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
    }

    void cleanupTestCase() { X.reset(); }

    void secondCopyIsRefusedUntilFirstEnds()
    {
        const QString Exe = QStringLiteral(STOPWATCH_EXE);
        TStopwatch First;
        QString Why;
        QVERIFY2(StartStopwatch(*X, Exe, First, Why), qPrintable(Why));
        // Left where it opened, in the centre and on top, where the box opens too.
        const QRect FirstPlace = X->Geometry(First.Window);
        QVERIFY(FirstPlace.isValid());

        QProcess *Second = X->Launch(Exe);
        QVERIFY2(Second, qPrintable(X->Why()));
        const QString Name = QFileInfo(Exe).completeBaseName();
        const QString Box =
            X->WaitForWindow(Second->processId(), QStringLiteral("^") + Name + QStringLiteral("$"));
        QVERIFY2(!Box.isEmpty(), "no box captioned with the program's name");
        QCOMPARE(X->Property(Box, QStringLiteral("_NET_WM_NAME")), Name);
        // Nothing else of the second copy shows, its main window least of all.
        QCOMPARE(X->Windows(Second->processId()), QStringList{Box});
        // Over the always-on-top window, where it can be read, and with the focus for its
        // button; the first window neither moved nor gave way.
        QTRY_VERIFY_WITH_TIMEOUT(X->StackedAbove(Box, First.Window), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(X->ActiveWindow(), Box, 5000);
        QVERIFY2(X->Geometry(Box).intersects(FirstPlace), "the box opened clear of the window");
        QCOMPARE(X->Geometry(First.Window), FirstPlace);
        QVERIFY(X->Property(First.Window, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));

        const QString Expected = QStringLiteral("Одна копия приложения : \"%1\" - уже работает")
                                     .arg(QFileInfo(Exe).fileName());
        const QString Read = ReadOffScreen(Box, Why);
        QVERIFY2(Why.isEmpty(), qPrintable(Why));
        // The first line is the message; below it is only the button, whose icon and two
        // letters the recogniser reads as it pleases.
        const QString FirstLine = Read.trimmed().section(QLatin1Char('\n'), 0, 0).simplified();
        QCOMPARE(FirstLine, Expected);

        QCOMPARE(X->ActiveWindow(), Box);
        QVERIFY(X->Key(QStringLiteral("Return")));
        QTRY_COMPARE_WITH_TIMEOUT(Second->state(), QProcess::NotRunning, 5000);
        QCOMPARE(Second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Second->exitCode(), 1);

        QCOMPARE(First.Process->state(), QProcess::Running);
        QCOMPARE(X->Geometry(First.Window), FirstPlace);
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
