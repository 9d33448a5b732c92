/*
 * Gives the test functions one shared display session and, if asked, a fresh stopwatch copy each,
 * started before the function and ended after it.
 */
#include "E2eTest.h"

#include <QTest>

TE2eTest::TE2eTest(QStringList Tools, bool CopyPerTest, ESession Session)
    : FTools(std::move(Tools)), FCopyPerTest(CopyPerTest), FSession(Session)
{
}

void TE2eTest::initTestCase()
{
    if (FSession == ESession::Openbox || FSession == ESession::Mutter) {
        X = std::make_unique<TXSession>();
        QVERIFY2(FSession == ESession::Openbox ? X->Start() : X->StartMutter(),
                 qPrintable(X->Why()));
    }
    const QString Missing = MissingTools(FTools);
    QVERIFY2(Missing.isEmpty(), qPrintable(Missing));
}

void TE2eTest::init()
{
    // The copy starts on X, so the session must exist by now.
    if (!FCopyPerTest)
        return;
    QString Why;
    QVERIFY2(StartStopwatch(*X, QStringLiteral(STOPWATCH_EXE), Sw, Why), qPrintable(Why));
}

void TE2eTest::cleanup()
{
    // X stays empty when no session was made.
    if (X)
        X->End(Sw.Process);
    Sw = TRunningCopy();
}

void TE2eTest::cleanupTestCase()
{
    X.reset();
}
