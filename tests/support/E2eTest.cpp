#include "E2eTest.h"

#include <QTest>

TE2eTest::TE2eTest(QStringList Tools, bool CopyPerTest)
    : FTools(std::move(Tools)), FCopyPerTest(CopyPerTest)
{
}

void TE2eTest::initTestCase()
{
    X = std::make_unique<TXSession>();
    QVERIFY2(X->Start(), qPrintable(X->Why()));
    const QString Missing = MissingTools(FTools);
    QVERIFY2(Missing.isEmpty(), qPrintable(Missing));
}

void TE2eTest::init()
{
    if (!FCopyPerTest)
        return;
    QString Why;
    QVERIFY2(StartStopwatch(*X, QStringLiteral(STOPWATCH_EXE), Sw, Why), qPrintable(Why));
}

void TE2eTest::cleanup()
{
    X->End(Sw.Process);
    Sw = TStopwatch();
}

void TE2eTest::cleanupTestCase()
{
    X.reset();
}
