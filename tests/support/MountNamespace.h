#pragma once

#include <QByteArray>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// A mount namespace of a child's own, for tests that show a program other directories in
// place of /run or the home. Made before the fork; after it, in the child, only system calls.
class TMountNamespace
{
public:
    TMountNamespace()
        : FRoot(::geteuid() == 0),
          FUidMap(QByteArray::number(::geteuid()) + ' ' + QByteArray::number(::geteuid()) + " 1"),
          FGidMap(QByteArray::number(::getegid()) + ' ' + QByteArray::number(::getegid()) + " 1")
    {
    }

    // In the child: a private mount namespace, through a user namespace that keeps the user's
    // own ids where it is not root. A failure ends the child with status 125.
    void Enter(const char *What) const
    {
        if (::unshare(FRoot ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0)
            Die(What);
        if (!FRoot) {
            Write("/proc/self/uid_map", FUidMap);
            Write("/proc/self/setgroups", "deny");
            Write("/proc/self/gid_map", FGidMap);
        }
        // Nothing mounted here reaches the namespace the test runs in.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            Die("private mounts");
    }

    [[noreturn]] static void Die(const char *What)
    {
        std::perror(What);
        ::_exit(125);
    }

private:
    static void Write(const char *File, const QByteArray &Text)
    {
        const int Fd = ::open(File, O_WRONLY | O_CLOEXEC);
        if (Fd < 0 || ::write(Fd, Text.constData(), std::size_t(Text.size())) != Text.size())
            Die(File);
        ::close(Fd);
    }

    bool FRoot;
    QByteArray FUidMap;
    QByteArray FGidMap;
};
