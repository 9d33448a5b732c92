#pragma once

#include <QRegularExpression>
#include <QString>

#include "XSession.h"

// What a user sees of the stopwatch from outside its process.
inline QString Caption()
{
    return QStringLiteral("Что-то вроде секундомера");
}
inline QString IdleTitle()
{
    return QStringLiteral("Секундомер");
}
// HHH:MM:SS.CC, hours with at least three digits.
inline QRegularExpression ElapsedPattern()
{
    return QRegularExpression(QStringLiteral("^(\\d{3,}):([0-5]\\d):([0-5]\\d)\\.(\\d\\d)$"));
}
// Seconds shown by an elapsed text; negative when it is not one.
double ElapsedSeconds(const QString &Text);

// A copy of the program on a session's display, with its main window.
struct TRunningCopy {
    QProcess *Process = nullptr;
    QString Window;
};

// Starts Program and waits until its main window is mapped and has the focus; on failure Why
// says what went wrong.
bool StartStopwatch(TXSession &X, const QString &Program, TRunningCopy &Out, QString &Why);
// The same in an environment of the caller's, such as another locale, and with Args for Program,
// such as a wrapper that starts the stopwatch as another user.
bool StartStopwatch(TXSession &X, const QString &Program, TRunningCopy &Out, QString &Why,
                    const QProcessEnvironment &Env, const QStringList &Args = {});

// Closes a window as a user does, with the close button of the window manager's frame.
bool CloseByWindowManager(TXSession &X, const QString &Window);

// A test function's checks of a refused copy's box that must show its message whole: the box's
// frame within the screen, and Read, its text as read off the screen, from the message's start
// to the closing quote and the words after it.
void CheckRefusalWhole(TXSession &X, const QString &Box, const QString &Read);
