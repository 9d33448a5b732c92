/*
 * Checks which bus address SessionBusAddress hands back for a given address and a given runtime
 * directory. Each table row names the state of the "bus" entry, and the test builds that state in
 * a fresh temporary directory before the call. The expected answer is either empty or "disabled:".
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "qt/Bus.h"

// The session bus the program gives itself: the one it has, the user's, or none at all.
class TestBus : public QObject
{
    Q_OBJECT

private slots:
    void address_data();
    void address();
};

namespace
{

// A listening socket at Path, as a bus daemon leaves one; closed when it goes.
class TSocket
{
public:
    bool Listen(const QByteArray &Path)
    {
        FFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        // The size test is strict so that one byte stays zero behind the copied path: Address
        // starts zeroed, and that byte ends the string for bind. On a false return the destructor
        // still closes the descriptor.
        if (FFd < 0 || Path.size() >= qsizetype(sizeof Address.sun_path))
            return false;
        std::memcpy(Address.sun_path, Path.constData(), size_t(Path.size()));
        return ::bind(FFd, reinterpret_cast<sockaddr *>(&Address), sizeof Address) == 0 &&
               ::listen(FFd, 1) == 0;
    }
    ~TSocket()
    {
        if (FFd >= 0)
            ::close(FFd);
    }

private:
    int FFd = -1;
};

} // namespace

void TestBus::address_data()
{
    QTest::addColumn<QByteArray>("given");
    // What $XDG_RUNTIME_DIR/bus is: "socket", "file" or "none"; "unset" for no runtime directory.
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray Disabled = QByteArrayLiteral("disabled:");
    QTest::newRow("bus given") << QByteArray("unix:path=/run/user/1000/bus")
                               << QStringLiteral("none") << QByteArray();
    QTest::newRow("user's bus found by libdbus")
        << QByteArray() << QStringLiteral("socket") << QByteArray();
    QTest::newRow("no bus") << QByteArray() << QStringLiteral("none") << Disabled;
    QTest::newRow("a file is no bus") << QByteArray() << QStringLiteral("file") << Disabled;
    QTest::newRow("no runtime directory") << QByteArray() << QStringLiteral("unset") << Disabled;
    // Empty but not null, unlike the QByteArray() of the rows above, so a check for null alone
    // would take this for a real address.
    QTest::newRow("empty address counts as none")
        << QByteArray("") << QStringLiteral("none") << Disabled;
}

void TestBus::address()
{
    QFETCH(QByteArray, given);
    QFETCH(QString, runtime);
    QFETCH(QByteArray, expected);
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    const QString Bus = Dir.filePath(QStringLiteral("bus"));
    // Lives to the end of the test, so the socket is still listening while the address is worked
    // out.
    TSocket Socket;
    if (runtime == QLatin1String("socket")) {
        QVERIFY(Socket.Listen(QFile::encodeName(Bus)));
    } else if (runtime == QLatin1String("file")) {
        QFile File(Bus);
        QVERIFY(File.open(QIODevice::WriteOnly));
    }
    const QByteArray RuntimeDir =
        runtime == QLatin1String("unset") ? QByteArray() : QFile::encodeName(Dir.path());
    QCOMPARE(SessionBusAddress(given, RuntimeDir), expected);
}

QTEST_GUILESS_MAIN(TestBus)
#include "tst_bus.moc"
