// The real window on a real X server, seen and driven only from outside the program.
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "XSession.h"

class TestE2eWindow : public TE2eTest
{
    Q_OBJECT

    bool Above() const
    {
        return X->Property(Sw.Window, QStringLiteral("_NET_WM_STATE"))
            .split(QStringLiteral(", "))
            .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    }

    // The check box sits at the left end of the status strip along the window's bottom edge.
    bool ClickStayOnTop() const
    {
        const QRect Client = X->Geometry(Sw.Window);
        return Client.isValid() && X->Click(Sw.Window, 15, Client.height() - 10);
    }

private slots:
    void mapsCentredWithItsNames()
    {
        const QRect Client = X->Geometry(Sw.Window);
        QVERIFY2(Client.isValid(), "the window is not viewable");
        // The program centres its client area; a manager that puts the frame where the client
        // asked shifts it by no more than the frame's edges.
        const QStringList Edges = X->Property(Sw.Window, QStringLiteral("_NET_FRAME_EXTENTS"))
                                      .split(QStringLiteral(", "));
        QCOMPARE(Edges.size(), 4);
        const int Slack =
            1 + std::max({Edges[0].toInt(), Edges[1].toInt(), Edges[2].toInt(), Edges[3].toInt()});
        const QPoint Off = Client.center() - X->RootGeometry().center();
        QVERIFY2(std::abs(Off.x()) <= Slack && std::abs(Off.y()) <= Slack,
                 qPrintable(QStringLiteral("client area at %1,%2 %3x%4 is off centre by %5,%6")
                                .arg(Client.x())
                                .arg(Client.y())
                                .arg(Client.width())
                                .arg(Client.height())
                                .arg(Off.x())
                                .arg(Off.y())));

        QCOMPARE(X->Property(Sw.Window, QStringLiteral("_NET_WM_NAME")), Caption());
        QCOMPARE(X->Property(Sw.Window, QStringLiteral("_NET_WM_ICON_NAME")), IdleTitle());
        QVERIFY(Above());

        // Desktops group the window under the installed launcher by this class.
        QFile Desktop(QStringLiteral(DESKTOP_FILE));
        QVERIFY2(Desktop.open(QIODevice::ReadOnly), qPrintable(Desktop.fileName()));
        const QString WmClass = QRegularExpression(QStringLiteral("^StartupWMClass=(.*)$"),
                                                   QRegularExpression::MultilineOption)
                                    .match(QString::fromUtf8(Desktop.readAll()))
                                    .captured(1);
        QVERIFY(!WmClass.isEmpty());
        const QString Class = X->Property(Sw.Window, QStringLiteral("WM_CLASS"));
        QCOMPARE(Class.split(QStringLiteral(", ")).value(1),
                 QLatin1Char('"') + WmClass + QLatin1Char('"'));
    }

    void stayOnTopFollowsCheckBox()
    {
        const QRect Before = X->Geometry(Sw.Window);
        QVERIFY(Above());
        QVERIFY(ClickStayOnTop());
        QTRY_VERIFY_WITH_TIMEOUT(!Above(), 5000);
        QCOMPARE(X->Geometry(Sw.Window), Before);
        QVERIFY(ClickStayOnTop());
        QTRY_VERIFY_WITH_TIMEOUT(Above(), 5000);
        // Switching the flag must neither hide nor move the window.
        QCOMPARE(X->Geometry(Sw.Window), Before);
        QCOMPARE(X->Windows(Sw.Process->processId(), Caption()), QStringList{Sw.Window});
    }

    void closingEndsWithStatusZero_data()
    {
        QTest::addColumn<bool>("Running");
        QTest::newRow("idle") << false;
        QTest::newRow("running") << true;
    }

    void closingEndsWithStatusZero()
    {
        QFETCH(bool, Running);
        if (Running) {
            QVERIFY(X->Key(QStringLiteral("F5")));
            QTRY_VERIFY_WITH_TIMEOUT(
                ElapsedSeconds(X->Property(Sw.Window, QStringLiteral("_NET_WM_ICON_NAME"))) > 0,
                5000);
        }
        QVERIFY(CloseByWindowManager(*X, Sw.Window));
        QTRY_COMPARE_WITH_TIMEOUT(Sw.Process->state(), QProcess::NotRunning, 5000);
        QCOMPARE(Sw.Process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Sw.Process->exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestE2eWindow)
#include "tst_e2e_window.moc"
