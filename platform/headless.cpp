#include "platform/headless.h"

#include "platform/console.h"
#include "platform/speaker.h"
#include "platform/video_bios.h"

namespace platform {

void ResetEmulatedPc() {
    ResetConsoleForTest();
    ResetVideoBiosForTest();
    ResetKeyboardForTest();
    ResetMouseDriverForTest();
    ResetSpeakerForTest();
}

HeadlessBackend::HeadlessBackend(bool colour, bool mouse) : colour_(colour), mouse_(mouse) {
    InstallBackend(this);
    ResetEmulatedPc();
    InstallMouseDriver(mouse);
}

HeadlessBackend::~HeadlessBackend() { InstallBackend(nullptr); }

void HeadlessBackend::Text(const std::string& text) {
    for (char ch : text) Key(static_cast<std::uint8_t>(ch));
}

void HeadlessBackend::WaitForInput(int timeoutMs) {
    ++frames_;
    ++waits_;
    while (!script_.empty()) {
        ScriptedInput next = script_.front();
        script_.pop_front();
        if (std::holds_alternative<IdleTurn>(next)) {
            idleRun_ = 0;
            return;
        }
        idleRun_ = 0;
        if (auto* key = std::get_if<PcKey>(&next)) {
            PushKey(*key);
            return;
        }
        MouseDriverEvent(std::get<MouseEvent>(next));
        return;
    }
    if (timeoutMs < 0 || ++idleRun_ > idleLimit_) throw ScriptExhausted();
}

void HeadlessBackend::Sleep(int ms) {
    ++frames_;
    sleptMs_ += ms;
    sleeps_.push_back(ms);
}

ForegroundResult HeadlessBackend::RunInForeground(const std::vector<std::string>& arguments) {
    ++frames_;
    foregroundRuns_.push_back(arguments);
    return foregroundResult_;
}

void HeadlessBackend::Exit(int code) { throw TerminateCalled{code}; }

}  // namespace platform
