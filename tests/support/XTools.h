#pragma once

#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include "Tools.h"

// The X tools a test looks at a display through (xdotool, xprop, xwininfo) and gives input
// with, as a user does, in the display's environment.
class TXTools
{
public:
    virtual ~TXTools();
    // The environment for programs on this display.
    virtual QProcessEnvironment Environment() const = 0;

    // Runs a tool to its end on this display.
    TRun Run(const QString &Tool, const QStringList &Args, int TimeoutMs = 15000) const;

    // The visible windows of a process, optionally only those whose title matches NameRegex.
    QStringList Windows(qint64 Pid, const QString &NameRegex = QStringLiteral(".")) const;
    // The first visible window of Pid titled to match NameRegex, once there is one; empty if
    // none comes within the time.
    QString WaitForWindow(qint64 Pid, const QString &NameRegex, int TimeoutMs = 15000) const;
    // One property of a window as xprop prints its value: strings unquoted, lists as
    // "A, B"; empty when it is not set.
    QString Property(const QString &Window, const QString &Name) const;
    // The client area in root coordinates; invalid when the window is not viewable.
    QRect Geometry(const QString &Window) const;
    // The outer rectangle of a top-level window: the window manager's frame around it, or the
    // window itself where there is none; invalid when it is not viewable.
    QRect FrameGeometry(const QString &Window) const;
    QRect RootGeometry() const;
    QString ActiveWindow() const;
    // The managed windows from the bottom to the top, as decimal ids like xdotool's.
    QStringList Stacking() const;
    // Whether the manager stacks Upper above Lower; false when either is not in its list.
    bool StackedAbove(const QString &Upper, const QString &Lower) const;

    // Input as a user gives it, through the XTEST extension to the focused window.
    bool Key(const QString &KeySym) const;
    bool Click(const QString &Window, int X, int Y) const;
};
