#include "platform/terminal/tty.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

// Deep enough to overflow any stack; the volatile buffer keeps each frame.
int Recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return depth == -1 ? frame[0] : Recurse(depth + 1) + frame[0];
}

// A crash that leaves no stack to run on still puts the terminal back, and
// the program still dies of the crash.
TEST(Tty, AStackOverflowRestoresTheTerminalAndDiesOfSigsegv) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios before {};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!platform::terminal::EnterRawMode(slave)) _exit(10);
        platform::terminal::InstallSignalHandlers();
        _exit(Recurse(0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    struct termios after {};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    close(master);
    close(slave);
}

// A signal that ends the program ends it as it would have, after the
// restore; one sent from outside that the program was started with ignored
// (SIGHUP under nohup) stays ignored, but a crash is never ignored.
TEST(Tty, SignalsEndTheProgramUnlessStartedIgnored) {
    struct Case {
        int sig;
        bool ignoredAtStart;
        bool ends;
    };
    const Case cases[] = {
        {SIGUSR1, false, true},  {SIGHUP, false, true}, {SIGRTMIN + 3, false, true},
        {SIGHUP, true, false},   {SIGPIPE, true, false}, {SIGRTMIN + 3, true, false},
        {SIGABRT, true, true},
    };
    for (const Case& c : cases) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.ignoredAtStart) std::signal(c.sig, SIG_IGN);
            platform::terminal::InstallSignalHandlers();
            raise(c.sig);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.ends) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << strsignal(c.sig) << ": " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << strsignal(c.sig) << ": " << status;
        }
    }
}

// A program started with standard input closed must not find its own
// signal pipe there: the pipe's notes would be read as keys and the wait
// for input would never end. The check runs in a child, whose descriptors
// it may close.
TEST(Tty, SignalPipeNeverTakesTheStandardStreamsPlace) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(STDIN_FILENO);
        platform::terminal::InstallSignalHandlers();
        int failures = 0;
        if (platform::terminal::SignalPipe() <= STDERR_FILENO) failures |= 1;
        struct stat info {};
        // Standard input reads as an empty file: the end of input.
        char byte;
        if (fstat(STDIN_FILENO, &info) != 0 || !S_ISCHR(info.st_mode) || read(STDIN_FILENO, &byte, 1) != 0)
            failures |= 2;
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the pipe took a standard stream's number; 2: stdin is not /dev/null";
}

}  // namespace
