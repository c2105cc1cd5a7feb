#include "platform/terminal/foreground.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

using platform::terminal::RunProgram;

TEST(Foreground, GivesHowTheProgramEnded) {
    const platform::ForegroundResult ok = RunProgram({"sh", "-c", "exit 0"});
    EXPECT_EQ(ok.startError, 0);
    EXPECT_FALSE(ok.signalled);
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(RunProgram({"sh", "-c", "exit 3"}).status, 3);
    const platform::ForegroundResult killed = RunProgram({"sh", "-c", "kill -KILL $$"});
    EXPECT_TRUE(killed.signalled);
    EXPECT_EQ(killed.status, SIGKILL);
}

TEST(Foreground, AProgramThatCannotStartGivesTheReason) {
    EXPECT_EQ(RunProgram({"talquire-no-such-client"}).startError, ENOENT);
    EXPECT_EQ(RunProgram({"/dev/null"}).startError, EACCES);
    EXPECT_EQ(RunProgram({}).startError, ENOENT);
}

// The arguments go to the program as they are: no shell reads them.
TEST(Foreground, ArgumentsAreNeverReadByAShell) {
    const char* marker = "/tmp/talquire-foreground-test-marker";
    ::unlink(marker);
    const platform::ForegroundResult result =
        RunProgram({"test", std::string("x;touch ") + marker, "=", std::string("x;touch ") + marker});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(::access(marker, F_OK), 0);
}

// Ctrl+C at the terminal signals the whole process group (here the client
// signals both by hand, not the test runner's group): while the client runs
// it is the client's alone, and the program's own handling comes back.
volatile std::sig_atomic_t Interrupted = 0;

TEST(Foreground, InterruptsBelongToTheProgramWhileItRuns) {
    struct sigaction mine, seen;
    std::memset(&mine, 0, sizeof mine);
    mine.sa_handler = [](int) { Interrupted = 1; };
    sigaction(SIGINT, &mine, nullptr);

    const platform::ForegroundResult result = RunProgram({"sh", "-c", "kill -INT $PPID; kill -INT $$; exit 4"});
    EXPECT_TRUE(result.signalled) << "the client gets the default action, status " << result.status;
    EXPECT_EQ(result.status, SIGINT);
    EXPECT_EQ(Interrupted, 0) << "the program's handler ran: it would have ended the viewer";
    sigaction(SIGINT, nullptr, &seen);
    EXPECT_EQ(seen.sa_handler, mine.sa_handler);
    signal(SIGINT, SIG_DFL);
}

}  // namespace
