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

// On a telnet link byte 255 is the protocol's command byte: a glyph of that
// byte (CP437's non-breaking space) goes out doubled, and nothing else does.
TEST(TerminalBackend, TelnetLinkDoublesEveryByte255) {
    platform::HeadlessBackend pc;
    platform::PutCell(10, 5, 0xFF, 0x07);
    platform::PutCell(11, 5, 0xFA, 0x07);  // IAC SB, were it not doubled
    platform::PutCell(12, 5, 0xFF, 0x1F);
    int link[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, link), 0);
    setenv("TALQUIRE_CHARSET", "cp437", 1);
    setenv("TALQUIRE_TELNET", "1", 1);
    {
        platform::terminal::TerminalBackend door(link[1], link[0]);
        door.EnterFullScreen();
        door.Sleep(0);
    }
    unsetenv("TALQUIRE_TELNET");
    unsetenv("TALQUIRE_CHARSET");
    std::string received;
    char buffer[65536];
    ssize_t n;
    while ((n = recv(link[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0) received.append(buffer, static_cast<std::size_t>(n));
    close(link[0]);
    close(link[1]);
    // What a telnet client makes of it: IAC IAC is one 255, any other IAC
    // starts a command.
    std::string seen;
    for (std::size_t i = 0; i < received.size(); ++i) {
        if (received[i] == '\xFF') {
            ASSERT_LT(i + 1, received.size());
            ASSERT_EQ(received[i + 1], '\xFF') << "a telnet command at " << i;
            ++i;
        }
        seen.push_back(received[i]);
    }
    EXPECT_NE(seen.find("\xFF\xFA"), std::string::npos);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), '\xFF'), 2);
}

}  // namespace
