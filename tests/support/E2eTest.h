#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "Stopwatch.h"
#include "XSession.h"

// A real-window test program: one X session with openbox for all its functions and, unless it
// asks otherwise, a fresh copy of the stopwatch in Sw for each, ended after it.
class TE2eTest : public QObject
{
    Q_OBJECT

public:
    // Tools: what the functions need beyond the session's own tools, checked once.
    explicit TE2eTest(QStringList Tools = {}, bool CopyPerTest = true);

protected:
    std::unique_ptr<TXSession> X;
    TStopwatch Sw;

protected slots:
    // A program that does more at its start calls this first, then checks
    // QTest::currentTestFailed().
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

private:
    QStringList FTools;
    bool FCopyPerTest;
};
