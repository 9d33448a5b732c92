#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "Wine.h"
#include "XSession.h"

// A test program of the Windows edition's real window: one X session with openbox and one Wine
// prefix for all its functions; the copies of the stopwatch a function starts end with it.
// The probe, a small Windows program of the tests' own, reads the window from beside it.
class TWineTest : public TE2eTest
{
    Q_OBJECT

public:
    // Tools: what the functions need beyond the session's own tools and xclip.
    explicit TWineTest(const QStringList &Tools = {})
        : TE2eTest(QStringList{QStringLiteral("xclip")} + Tools, false)
    {
    }

protected:
    std::unique_ptr<TWine> Wine;

    // Starts the program and waits for its window with the focus.
    bool Start(const QString &Arch, const QString &Exe, TRunningCopy &Out, QString &Why,
               const QString &Locale = QStringLiteral("ru_RU.UTF-8"));
    // Closes the window as a user does; true when the program then ended well.
    bool Close(TRunningCopy &Copy);
    QString Title(const TRunningCopy &Copy) const;
    // F5 until the caption runs. Wine drops a key that comes just as the window is being
    // activated, before it has taken the focus; a dropped F5 starts nothing, so it is repeated.
    bool StartRun(const TRunningCopy &Copy);
    // Esc, and the caption back to the idle one.
    bool StopRun(const TRunningCopy &Copy);

    // The probe of the build Arch run once with Args (see stopwatch_probe.cpp) beside the copy
    // started last.
    TRun Probe(const QString &Arch, const QStringList &Args) const;
    // The probe's "key=value ..." answer, read as numbers; empty when it failed.
    QMap<QString, int> ProbeNumbers(const QString &Arch, const QStringList &Args) const;
    // A control's place on the screen; invalid when the probe cannot tell.
    QRect ProbeRect(const QString &Arch, const QString &Control) const;
    // The control's text as Windows has it, line breaks "\r\n".
    QString ProbeText(const QString &Arch, const QString &Control) const;
    // The probe's name for the form's button Index, from 0 in Design::Buttons.
    static QString ProbeButton(std::size_t Index)
    {
        return QStringLiteral("button%1").arg(Index + 1);
    }

    // The current row's build, from a row of ArchTable() or of a table whose rows' tags begin
    // with the build's name; empty in a function without such a table. init() skips a row whose
    // build is missing or that this machine cannot run. Why is the row's own, for a reason to
    // fail with.
    QString Arch;
    QString Exe;
    QString Why;

protected slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

private:
    QList<QProcess *> FCopies;
    QString FLocale = QStringLiteral("ru_RU.UTF-8");
};
