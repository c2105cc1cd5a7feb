// The least a C++ full-screen program does, as the yardstick for the
// viewer's start-up time and memory: raw mode, one frame of the same size
// as the state menu's (the shaded backdrop) in one write, then keys until a
// lone Esc (nothing else within 50 ms), the terminal restored on the way out.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

int main() {
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios raw = saved;
        cfmakeraw(&raw);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    }

    std::string frame = "\033[?25l\033[0;37;40m\033[2J\033[H";
    for (int row = 1; row <= 25; ++row) {
        if (row > 1) frame += "\r\n";
        for (int column = 1; column <= 80; ++column) frame += "\xE2\x96\x92";  // U+2592
    }
    if (write(STDOUT_FILENO, frame.data(), frame.size()) < 0) return 1;

    char buffer[64];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) break;
        if (n == 1 && buffer[0] == '\033') {
            pollfd in{STDIN_FILENO, POLLIN, 0};
            if (poll(&in, 1, 50) == 0) break;
        }
    }

    const std::string restore = "\033[0m\033[?25h\r\n";
    if (write(STDOUT_FILENO, restore.data(), restore.size()) < 0) return 1;
    if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cout.flush();
    return 0;
}
