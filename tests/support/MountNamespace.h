#pragma once

#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// A mount namespace of a child's own, for tests that show a program other directories in
// place of /run or the home. Made before the fork; after it, in the child, only system calls.
class TMountNamespace
{
public:
    TMountNamespace()
        : FRoot(::geteuid() == 0),
          FUidMap(std::to_string(::geteuid()) + ' ' + std::to_string(::geteuid()) + " 1"),
          FGidMap(std::to_string(::getegid()) + ' ' + std::to_string(::getegid()) + " 1")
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
    static void Write(const char *File, const std::string &Text)
    {
        const int Fd = ::open(File, O_WRONLY | O_CLOEXEC);
        if (Fd < 0 || ::write(Fd, Text.data(), Text.size()) != ssize_t(Text.size()))
            Die(File);
        ::close(Fd);
    }

    bool FRoot;
    std::string FUidMap;
    std::string FGidMap;
};

// The places where the stopwatch keeps its single-instance lock, as a child started for a test
// or the benchmark sees them: Runtime as /run/user/<uid>, and an empty directory in place of the
// lock directory in the home that the user database names. Children that share Runtime meet
// each other's locks; none meets those of other tests or of a copy the user runs.
class TPrivateLocks
{
public:
    // Before the fork. Scratch is a directory of the caller's, where the mount points are made.
    TPrivateLocks(const std::string &Scratch, std::string Runtime)
        : FUsers(Scratch + "/users"), FNoLocks(Scratch + "/nolocks"), FRuntime(std::move(Runtime)),
          FOwnDir("/run/user/" + std::to_string(::geteuid()))
    {
        struct stat Info {
        };
        FHasRunUser = ::stat("/run/user", &Info) == 0 && S_ISDIR(Info.st_mode);
        // What the child sees as /run/user (or /run where there is none): the user's own
        // directory in it is the runtime directory, as the login manager would make it.
        for (const std::string &Dir : {FUsers, FUsers + "/user", FUsers + "/user/" + Uid()})
            ::mkdir(Dir.c_str(), 0755);
        ::mkdir(FNoLocks.c_str(), 0700);
        if (const passwd *Me = ::getpwuid(::geteuid()))
            FHomeLocks = std::string(Me->pw_dir) + "/.io.github.sekundomer.stopwatch";
        FHideHomeLocks =
            !FHomeLocks.empty() && ::stat(FHomeLocks.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
        FSource = FHasRunUser ? FUsers + "/user" : FUsers;
        FOver = FHasRunUser ? "/run/user" : "/run";
    }

    // In the child: its own mount namespace with the private places; a failure ends the child
    // with status 125. Without root a user namespace gives the right to mount.
    void Enter() const
    {
        FNamespace.Enter("a mount namespace for the locks (needs root or user namespaces)");
        if (::mount(FSource.c_str(), FOver.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(FRuntime.c_str(), FOwnDir.c_str(), nullptr, MS_BIND, nullptr) != 0)
            TMountNamespace::Die("the private /run/user");
        // A lock in the home counts too.
        if (FHideHomeLocks &&
            ::mount(FNoLocks.c_str(), FHomeLocks.c_str(), nullptr, MS_BIND, nullptr) != 0)
            TMountNamespace::Die("the home's locks");
    }

private:
    static std::string Uid() { return std::to_string(::geteuid()); }

    TMountNamespace FNamespace;
    std::string FUsers;
    std::string FNoLocks;
    std::string FRuntime;
    std::string FOwnDir;
    std::string FHomeLocks;
    std::string FSource;
    std::string FOver;
    bool FHasRunUser = false;
    bool FHideHomeLocks = false;
};
