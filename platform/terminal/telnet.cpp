#include "platform/terminal/telnet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform::terminal {
namespace {

// RFC 854 and RFC 1073.
constexpr std::uint8_t Iac = 255;
constexpr std::uint8_t Sb = 250;
constexpr std::uint8_t Se = 240;
constexpr std::uint8_t FirstNegotiation = 251;  // WILL, WONT, DO, DONT
constexpr std::uint8_t Naws = 31;

// No sub-negotiation this door reads is longer; the rest of a longer one is
// skipped, not stored, and what is kept of it is reported cut.
constexpr std::size_t MaxSubBytes = 64;

}  // namespace

void TelnetInput::Filter(std::string_view bytes, std::string& data, std::vector<TelnetCommand>* commands) {
    for (char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        switch (state_) {
        case State::Data:
            if (b == Iac) state_ = State::Command;
            else data.push_back(ch);
            break;
        case State::Command:
            if (b == Iac) {
                data.push_back(ch);
                state_ = State::Data;
            } else if (b == Sb) {
                sub_.clear();
                subOverflow_ = false;
                state_ = State::Sub;
            } else if (b >= FirstNegotiation) {
                verb_ = b;
                state_ = State::Option;
            } else {
                state_ = State::Data;  // NOP, GA, AYT and the rest: one byte
            }
            break;
        case State::Option:
            state_ = State::Data;
            if (commands) commands->push_back({verb_, b, {}});
            break;
        case State::Sub:
            if (b == Iac) state_ = State::SubCommand;
            else if (sub_.size() < MaxSubBytes) sub_.push_back(ch);
            else subOverflow_ = true;
            break;
        case State::SubCommand:
            if (b == Iac) {
                // A doubled 255 inside the report is one value byte.
                if (sub_.size() < MaxSubBytes) sub_.push_back(ch);
                else subOverflow_ = true;
                state_ = State::Sub;
                break;
            }
            // SE ends it; anything else after IAC also ends a sub-negotiation
            // a client got wrong, so it cannot swallow the session.
            if (commands && !sub_.empty())
                commands->push_back({Sb, static_cast<std::uint8_t>(sub_[0]), sub_.substr(1), subOverflow_});
            if (!subOverflow_ && sub_.size() == 5 && static_cast<std::uint8_t>(sub_[0]) == Naws) {
                const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(sub_[i]); };
                const WindowSize size{at(1) << 8 | at(2), at(3) << 8 | at(4)};
                if (size.columns > 0 && size.rows > 0) size_ = size;  // 0 means not known
            }
            state_ = State::Data;
            if (b != Se) {
                // The IAC began the next command: read its byte as that.
                state_ = State::Command;
                const char again = ch;
                Filter(std::string_view(&again, 1), data, commands);
            }
            break;
        }
    }
}

std::optional<WindowSize> TelnetInput::TakeWindowSize() {
    auto size = size_;
    size_.reset();
    return size;
}

void EscapeTelnetOutput(std::string& bytes) {
    const auto iac = static_cast<char>(Iac);
    const auto count = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), iac));
    if (count == 0) return;
    std::string escaped;
    escaped.reserve(bytes.size() + count);
    for (char c : bytes) {
        escaped.push_back(c);
        if (c == iac) escaped.push_back(c);
    }
    bytes.swap(escaped);
}

OrRefusal<bool> TelnetFromEnvironment() {
    const char* value = std::getenv("TALQUIRE_TELNET");
    if (!value || !*value || std::strcmp(value, "0") == 0) return false;
    if (std::strcmp(value, "1") == 0 || std::strcmp(value, "server") == 0) return true;
    return Refusal{2, "TALQUIRE_TELNET must be 1, server or 0"};
}

bool TelnetServerFromEnvironment() {
    const char* value = std::getenv("TALQUIRE_TELNET");
    return value && std::strcmp(value, "server") == 0;
}

}  // namespace platform::terminal
