#include "platform/terminal/door_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_directory.h"

namespace {

using namespace platform::terminal;

TEST(DoorLog, OneLineSaysWhoWhenAndHowItEnded) {
    setenv("TZ", "UTC", 1);
    tzset();
    DoorLogEntry e;
    e.start = 1'800'000'000;
    e.end = e.start + 129;
    e.node = 3;
    e.caller = "Ada \"the Countess\" Lovel\x83""ce\\";
    e.ended = "idle";
    EXPECT_EQ(DoorLogLine(e),
              "start=2027-01-15T08:00:00+0000 end=2027-01-15T08:02:09+0000 node=3 "
              "caller=\"Ada \\\"the Countess\\\" Lovel\xC3\xA2""ce\\\\\" duration=129s ended=idle\n");
    // A name cannot start a line of its own in the log.
    e.caller = "Eve\r\nstart=forged";
    e.node = 0;
    const std::string line = DoorLogLine(e);
    EXPECT_NE(line.find("caller=\"Eve\\x0D\\x0Astart=forged\""), std::string::npos) << line;
    EXPECT_NE(line.find("node=-"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1);
}

TEST(DoorLog, NodesEndingAtOnceNeverInterleave) {
    testing_support::TempDirectory dir;
    const std::string path = dir.Path() + "/door.log";
    constexpr int Nodes = 8, Lines = 200;
    for (int node = 1; node <= Nodes; ++node) {
        if (fork() == 0) {
            const int fd = OpenDoorLog(path);
            DoorLogEntry e;
            e.node = node;
            e.caller = std::string(300, static_cast<char>('a' + node));  // longer than one small write
            e.ended = "quit";
            for (int i = 0; i < Lines; ++i)
                if (fd < 0 || !AppendDoorLog(fd, DoorLogLine(e))) _exit(1);
            _exit(0);
        }
    }
    for (int node = 1; node <= Nodes; ++node) {
        int status = 0;
        wait(&status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::ifstream in(path);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        const auto at = line.find("node=");
        ASSERT_NE(at, std::string::npos) << line;
        const int node = std::atoi(line.c_str() + at + 5);
        EXPECT_NE(line.find("caller=\"" + std::string(300, static_cast<char>('a' + node)) + "\" duration=0s ended=quit"),
                  std::string::npos)
            << "line " << count << " broken: " << line.substr(0, 120);
    }
    EXPECT_EQ(count, Nodes * Lines);
}

}  // namespace
