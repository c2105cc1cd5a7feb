#include "platform/terminal/tty.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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
