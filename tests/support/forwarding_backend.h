#pragma once
// A backend that stands in front of the headless PC for as long as it lives
// and passes every call through to it. A test derives from it to watch or
// slow down the one call it cares about.

#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"

namespace testing_support {

class ForwardingBackend : public platform::Backend {
public:
    explicit ForwardingBackend(platform::HeadlessBackend& pc) : pc_(pc) { platform::InstallBackend(this); }
    ~ForwardingBackend() override { platform::InstallBackend(&pc_); }
    ForwardingBackend(const ForwardingBackend&) = delete;
    ForwardingBackend& operator=(const ForwardingBackend&) = delete;

    void WaitForInput(int timeoutMs) override { pc_.WaitForInput(timeoutMs); }
    void Sleep(int ms) override { pc_.Sleep(ms); }
    void Bell() override { pc_.Bell(); }
    void LineText(std::string_view cp437) override { pc_.LineText(cp437); }
    void EnterFullScreen() override { pc_.EnterFullScreen(); }
    [[noreturn]] void Exit(int code) override { pc_.Exit(code); }
    bool ColourDisplay() const override { return pc_.ColourDisplay(); }
    bool MouseCapable() const override { return pc_.MouseCapable(); }
    platform::ForegroundResult RunInForeground(const std::vector<std::string>& arguments) override {
        return pc_.RunInForeground(arguments);
    }
    bool DoorLink() const override { return pc_.DoorLink(); }

protected:
    platform::HeadlessBackend& pc_;
};

}  // namespace testing_support
