#include "platform/terminal/terminal_backend.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/headless.h"
#include "platform/video_memory.h"

namespace {

// A door link that a BBS handed over non-blocking, with a caller who reads
// slowly: a frame larger than the socket's buffer must still arrive whole.
TEST(TerminalBackend, AFrameReachesASlowNonBlockingLinkWhole) {
    platform::HeadlessBackend pc;  // resets the emulated PC
    for (int row = 1; row <= platform::ScreenHeight; ++row)
        for (int column = 1; column <= platform::ScreenWidth; ++column)
            platform::PutCell(column, row, 'a', static_cast<std::uint8_t>((column + row) % 2 ? 0x1E : 0x4F));
    platform::PutCell(80, 25, 'Z', 0x1E);

    int link[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, link), 0);
    const int small = 2048;
    setsockopt(link[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    fcntl(link[0], F_SETFL, fcntl(link[0], F_GETFL) | O_NONBLOCK);

    std::string received;
    std::atomic<bool> done{false};
    std::thread caller([&] {
        char buffer[512];
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const ssize_t n = recv(link[1], buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
        }
        ssize_t n;
        while ((n = recv(link[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            received.append(buffer, static_cast<std::size_t>(n));
    });

    setenv("TALQUIRE_CHARSET", "cp437", 1);
    {
        platform::terminal::TerminalBackend door(link[1], link[0]);
        door.EnterFullScreen();
        door.Sleep(0);  // a frame point
    }
    unsetenv("TALQUIRE_CHARSET");
    done = true;
    caller.join();
    close(link[0]);
    close(link[1]);

    EXPECT_GT(received.size(), 8000u) << "the frame is larger than the socket's buffer";
    const auto lastCell = received.rfind('Z');
    ASSERT_NE(lastCell, std::string::npos) << "the frame was cut short";
    EXPECT_EQ(received.find('Z'), lastCell);
}

// A record full of byte 7 rings the bell on every cell it writes; the
// terminal hears one bell for each frame that rang any, before the first
// full screen as after it.
TEST(TerminalBackend, AFrameRingsOneBellHoweverManyWereRung) {
    platform::HeadlessBackend pc;
    int link[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, link), 0);
    const auto bellsSent = [&] {
        std::string received;
        char buffer[4096];
        ssize_t n;
        while ((n = recv(link[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            received.append(buffer, static_cast<std::size_t>(n));
        return std::count(received.begin(), received.end(), '\a');
    };
    setenv("TALQUIRE_CHARSET", "cp437", 1);
    {
        platform::terminal::TerminalBackend door(link[1], link[0]);
        for (int i = 0; i < 5; ++i) door.Bell();
        door.Sleep(0);
        EXPECT_EQ(bellsSent(), 1) << "in line mode";
        door.EnterFullScreen();
        door.Sleep(0);
        bellsSent();
        for (int i = 0; i < 1240; ++i) door.Bell();
        door.Sleep(0);
        EXPECT_EQ(bellsSent(), 1) << "on the full screen";
        door.Sleep(0);
        EXPECT_EQ(bellsSent(), 0) << "a frame that rang none";
        door.Bell();
        door.Sleep(0);
        EXPECT_EQ(bellsSent(), 1) << "the next frame's own bell";
    }
    unsetenv("TALQUIRE_CHARSET");
    close(link[0]);
    close(link[1]);
}

}  // namespace
