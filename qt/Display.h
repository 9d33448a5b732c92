#pragma once

#include <QByteArray>
#include <QString>

#include "qt/Platform.h"

// A start with no window system to talk to. Qt aborts, with a core dump, when none of the
// platforms it is asked for loads; so the program asks for one more that always loads and, when
// only that one did, says on standard error what it tried and ends with status 1.

// The platforms the program asks Qt for: the user's QT_QPA_PLATFORM, else the program's choice
// (ChoosePlatform), else the window system the environment names; the fallback that always
// loads comes last. Empty when the user's list has that fallback already.
QByteArray GuardedPlatformList(const TPlatformEnvironment &Env);

// The one line that says which displays were tried, after the program's name.
QString NoDisplayMessage(const TPlatformEnvironment &Env, const QString &Program);

// Set up before the application object is made, asked after. Qt's own warnings of the failed
// attempts are held until then: shown when a window system answered, dropped when it is the
// line above that explains.
class TDisplayCheck
{
public:
    TDisplayCheck(int Argc, char **Argv);
    ~TDisplayCheck();
    TDisplayCheck(const TDisplayCheck &) = delete;
    TDisplayCheck &operator=(const TDisplayCheck &) = delete;

    // Whether a window system answered; if not, the line is on standard error.
    bool Reached();

private:
    TPlatformEnvironment FEnv;
    bool FWasSet = false;
    bool FGuarded = false;
    bool FDone = false;
};
