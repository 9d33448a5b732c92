#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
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

    // Clicks into Sw's log, the right part of the window below the big time display, with the
    // mouse button Button.
    bool ClickLog(int Button = 1) const;
    // Selects the whole log of Sw and copies it, as a user would: a click into it, Ctrl+A,
    // Ctrl+C. What the clipboard holds once Whole finds it complete, or when time is up; empty
    // when the keys could not be given.
    QString CopyLog(const std::function<bool(const QString &)> &Whole) const;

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
