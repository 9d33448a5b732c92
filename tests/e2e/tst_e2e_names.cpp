// The window's names as task bars and tools read them: the legacy WM_NAME and WM_ICON_NAME
// beside their _NET_ forms, right in any locale, and how often they change during a run.
#include <QMap>
#include <QTest>
#include <memory>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "XSession.h"

namespace
{

const QStringList Names = {QStringLiteral("WM_NAME"), QStringLiteral("_NET_WM_NAME"),
                           QStringLiteral("WM_ICON_NAME"), QStringLiteral("_NET_WM_ICON_NAME")};

// The values "xprop -spy" printed for each property, in their order; a value read again
// because the reader fell behind is kept once.
QMap<QString, QStringList> SpiedValues(const QByteArray &Out)
{
    QMap<QString, QStringList> Values;
    for (const QString &Line : QString::fromUtf8(Out).split(QLatin1Char('\n'))) {
        const QString Name = Line.section(QLatin1Char('('), 0, 0);
        const QString Value = Line.section(QLatin1Char('"'), 1, 1);
        if (!Names.contains(Name))
            continue;
        QStringList &Seen = Values[Name];
        if (Seen.isEmpty() || Seen.last() != Value)
            Seen << Value;
    }
    return Values;
}

} // namespace

class TestE2eNames : public TE2eTest
{
    Q_OBJECT

public:
    TestE2eNames() : TE2eTest({QStringLiteral("xprop"), QStringLiteral("xdotool")}, false) {}

private:
    QString Property(const QString &Name) const { return X->Property(Sw.Window, Name); }

    // The four names read once each: the caption's pair and the icon name's pair.
    void CompareNames(const QString &Caption, const QString &IconName)
    {
        QCOMPARE(Property(QStringLiteral("WM_NAME")), Caption);
        QCOMPARE(Property(QStringLiteral("_NET_WM_NAME")), Caption);
        QCOMPARE(Property(QStringLiteral("WM_ICON_NAME")), IconName);
        QCOMPARE(Property(QStringLiteral("_NET_WM_ICON_NAME")), IconName);
    }

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("locale");
        // Qt writes WM_NAME in the locale's encoding: under C its Cyrillic came out garbled.
        QTest::newRow("LANG=C") << QStringLiteral("C");
        QTest::newRow("LANG=ru_RU.UTF-8") << QStringLiteral("ru_RU.UTF-8");
    }

    // Idle, running and idle again, each name reads as the user's text; while running the
    // caption and the icon name change at most four times a second.
    void names()
    {
        QFETCH(QString, locale);
        QProcessEnvironment Env = X->Environment();
        Env.remove(QStringLiteral("LC_ALL"));
        Env.insert(QStringLiteral("LANG"), locale);
        QString Why;
        QVERIFY2(StartStopwatch(*X, QStringLiteral(STOPWATCH_EXE), Sw, Why, Env), qPrintable(Why));
        CompareNames(Caption(), IdleTitle());
        if (QTest::currentTestFailed())
            return;

        QStringList SpyArgs = {QStringLiteral("-spy"), QStringLiteral("-id"), Sw.Window};
        QProcess *Spy = X->Launch(QStringLiteral("xprop"), SpyArgs + Names);
        QVERIFY2(Spy, qPrintable(X->Why()));
        // Its first lines are the names as they are; then it follows them.
        QTRY_VERIFY_WITH_TIMEOUT(Spy->bytesAvailable() > 0, 5000);
        QVERIFY(X->Key(QStringLiteral("F5")));
        QTRY_VERIFY_WITH_TIMEOUT(
            ElapsedSeconds(Property(QStringLiteral("_NET_WM_ICON_NAME"))) >= 2.0, 10000);
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(Property(QStringLiteral("_NET_WM_NAME")), Caption(), 5000);
        CompareNames(Caption(), IdleTitle());
        if (QTest::currentTestFailed())
            return;

        // The spy has seen the run end once it shows the idle icon name after the running ones.
        QByteArray Out;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         Out += Spy->readAllStandardOutput();
                         const QStringList Seen = SpiedValues(Out).value(Names[2]);
                         return Seen.size() > 2 && Seen.last() == IdleTitle();
                     },
                     5000),
                 Out.constData());
        X->End(Spy);
        const QMap<QString, QStringList> Values = SpiedValues(Out);
        for (const QString &Name : Names) {
            const QStringList Seen = Values.value(Name);
            const QString Idle = Name.contains(QStringLiteral("ICON")) ? IdleTitle() : Caption();
            const QByteArray Said =
                (Name + QStringLiteral(": ") + Seen.join(QStringLiteral(", "))).toUtf8();
            // Idle, two seconds of running times, idle again.
            QVERIFY2(Seen.size() >= 5, Said.constData());
            QVERIFY2(Seen.first() == Idle && Seen.last() == Idle, Said.constData());
            for (qsizetype I = 1; I + 1 < Seen.size(); ++I) {
                const double At = ElapsedSeconds(Seen[I]);
                QVERIFY2(At >= 0, Said.constData());
                // A quarter of a second apart at least, give or take the rounding.
                QVERIFY2(I == 1 || At - ElapsedSeconds(Seen[I - 1]) >= 0.24, Said.constData());
            }
        }
    }

    // What the toolkit writes itself, before the program writes the name again: a reader in
    // between sees it, so under LANG=C it too must read as the title, not as Latin-1 bytes.
    void toolkitsOwnName()
    {
        QProcessEnvironment Env = X->Environment();
        Env.remove(QStringLiteral("LC_ALL"));
        Env.remove(QStringLiteral("LC_CTYPE"));
        Env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
        const QString Title = QStringLiteral("Секундомер");
        QProcess *Probe = X->Launch(QStringLiteral(NAMES_PROBE), {Title}, Env);
        QVERIFY2(Probe, qPrintable(X->Why()));
        const QString Window = X->WaitForWindow(Probe->processId(), QStringLiteral("."));
        QVERIFY(!Window.isEmpty());
        QCOMPARE(X->Property(Window, QStringLiteral("WM_NAME")), Title);
        X->End(Probe);
    }
};

QTEST_GUILESS_MAIN(TestE2eNames)
#include "tst_e2e_names.moc"
