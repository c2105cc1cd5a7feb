#include "platform/terminal/terminal_backend.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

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

}  // namespace
