#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "RunningCopy.h"
#include "XSession.h"

// A real-window test program: by default one X session with openbox for all its functions and,
// unless it asks otherwise, a fresh copy of the stopwatch in Sw for each, ended after it.
class TE2eTest : public QObject
{
    Q_OBJECT

public:
    enum class ESession {
        Openbox, // Xvfb with openbox, for all the functions
        Mutter,  // a headless mutter Wayland session with XWayland, for all the functions
        Own,     // none at the start: each function makes the one it needs in X
        None,    // none at all: the programs run without a display
    };

    // Tools: what the functions need beyond the session's own tools, checked once.
    explicit TE2eTest(QStringList Tools = {}, bool CopyPerTest = true,
                      ESession Session = ESession::Openbox);

protected:
    std::unique_ptr<TXSession> X;
    TRunningCopy Sw;

protected slots:
    // A program that does more at its start calls this first, then checks
    // QTest::currentTestFailed(); its own cleanup slots call these too.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

private:
    QStringList FTools;
    bool FCopyPerTest;
    ESession FSession;
};
