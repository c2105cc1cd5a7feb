#include "platform/backend.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <thread>
#include <chrono>

namespace platform {
namespace {

// Used only before main installs a real backend (and by small tools): no
// input ever arrives, so a blocking read ends the program as end of input.
class NullBackend final : public Backend {
public:
    void WaitForInput(int timeoutMs) override {
        if (timeoutMs < 0) Exit(1);
    }
    void Sleep(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void Bell() override {}
    void LineText(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    void EnterFullScreen() override {}
    [[noreturn]] void Exit(int code) override {
        std::fflush(stdout);
        std::exit(code);
    }
    bool ColourDisplay() const override { return true; }
    bool MouseCapable() const override { return false; }
};

NullBackend TheNullBackend;
Backend* Installed = &TheNullBackend;

}  // namespace

ForegroundResult Backend::RunInForeground(const std::vector<std::string>&) {
    ForegroundResult result;
    result.startError = ENOTTY;
    return result;
}

Backend& CurrentBackend() { return *Installed; }

void InstallBackend(Backend* backend) { Installed = backend ? backend : &TheNullBackend; }

}  // namespace platform
