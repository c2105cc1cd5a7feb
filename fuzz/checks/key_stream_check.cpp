// Any terminal byte stream through the key decoder. The input is a plan of
// steps: a byte below F0h is followed by a chunk of (byte mod 16) + 1 raw
// terminal bytes that arrive together; a byte from F0h on is a pause of
// (byte - F0h) x 10 ms. The same plan is delivered three ways: chunk by
// chunk, byte by byte, and with the chunks between two pauses joined. All
// three must decode alike.

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "fuzz/checks/fuzz_checks.h"
#include "platform/terminal/key_decoder.h"

namespace fuzzing {

namespace {

using platform::terminal::DecodedInput;
using platform::terminal::KeyDecoder;

struct Step {
    bool pause = false;
    int ms = 0;
    std::string bytes;
};

std::vector<Step> PlanOf(FuzzInput input) {
    std::vector<Step> plan;
    for (std::size_t at = 0; at < input.size();) {
        const std::uint8_t op = input[at++];
        if (op >= 0xF0) {
            plan.push_back({true, (op - 0xF0) * 10, {}});
            continue;
        }
        const std::size_t length = std::min<std::size_t>(op % 16 + 1, input.size() - at);
        plan.push_back({false, 0, std::string(reinterpret_cast<const char*>(input.data() + at), length)});
        at += length;
    }
    return plan;
}

enum class Delivery { Chunks, Bytes, Joined };

struct Outcome {
    std::vector<DecodedInput> decoded;
    bool heldAfterEnd = false;
};

Outcome Deliver(const std::vector<Step>& plan, Delivery how) {
    KeyDecoder decoder;
    Outcome outcome;
    std::string joined;
    const auto take = [&] {
        for (DecodedInput& d : decoder.TakeDecoded()) outcome.decoded.push_back(d);
    };
    for (const Step& step : plan) {
        if (step.pause) {
            if (!joined.empty()) decoder.Add(std::exchange(joined, {}));
            decoder.Timeout(step.ms);
        } else if (how == Delivery::Bytes) {
            for (char byte : step.bytes) decoder.Add(byte);
        } else if (how == Delivery::Chunks) {
            decoder.Add(step.bytes);
        } else {
            joined += step.bytes;
        }
        take();
    }
    if (!joined.empty()) decoder.Add(joined);
    // Input has stopped: once the Esc timeout has passed nothing may be held.
    decoder.Timeout(platform::terminal::EscapeTimeoutMs);
    take();
    outcome.heldAfterEnd = decoder.HasPending();
    return outcome;
}

bool Same(const DecodedInput& a, const DecodedInput& b) {
    if (a.index() != b.index()) return false;
    if (const auto* key = std::get_if<platform::PcKey>(&a)) {
        const auto& other = std::get<platform::PcKey>(b);
        return key->character == other.character && key->scan == other.scan;
    }
    if (const auto* report = std::get_if<platform::terminal::CursorReport>(&a)) {
        const auto& other = std::get<platform::terminal::CursorReport>(b);
        return report->row == other.row && report->column == other.column;
    }
    const auto& m = std::get<platform::MouseEvent>(a);
    const auto& n = std::get<platform::MouseEvent>(b);
    return m.action == n.action && m.button == n.button && m.column == n.column && m.row == n.row;
}

// The scan codes of keys without a character, from the enhanced keyboard
// BIOS table.
constexpr auto ExtendedScans = [] {
    std::array<bool, 256> known{};
    const auto range = [&](int from, int to) {
        for (int s = from; s <= to; ++s) known[static_cast<std::size_t>(s)] = true;
    };
    range(59, 68);    // F1-F10
    range(84, 113);   // Shift, Ctrl, Alt + F1-F10
    range(133, 140);  // F11, F12 and their Shift, Ctrl, Alt
    for (int s : {71, 72, 73, 75, 77, 79, 80, 81, 82, 83}) range(s, s);                    // cursor block
    for (int s : {119, 141, 132, 115, 116, 117, 145, 118, 146, 147}) range(s, s);          // Ctrl + those
    for (int s : {151, 152, 153, 155, 157, 159, 160, 161, 162, 163}) range(s, s);          // Alt + those
    for (int s : {15, 148, 165}) range(s, s);                                              // Shift, Ctrl, Alt + Tab
    range(16, 25);    // Alt+Q-P
    range(30, 38);    // Alt+A-L
    range(44, 50);    // Alt+Z-M
    range(120, 131);  // Alt+1-0, Alt+-, Alt+=
    range(3, 3);      // Ctrl+2, the NUL key
    return known;
}();

std::string Describe(const DecodedInput& d) {
    if (const auto* key = std::get_if<platform::PcKey>(&d))
        return "key " + std::to_string(key->character) + "," + std::to_string(key->scan);
    if (std::holds_alternative<platform::terminal::CursorReport>(d)) return "cursor report";
    return "mouse report";
}

}  // namespace

std::string CheckKeyStreamInput(FuzzInput input) {
    const std::vector<Step> plan = PlanOf(input);
    const Outcome chunks = Deliver(plan, Delivery::Chunks);
    for (const DecodedInput& d : chunks.decoded) {
        if (const auto* key = std::get_if<platform::PcKey>(&d)) {
            if (key->character == 0 && !ExtendedScans[key->scan]) return "decoded " + Describe(d) + ", no PC key";
        } else if (std::holds_alternative<platform::terminal::CursorReport>(d)) {
            return "decoded a cursor report nobody asked for";
        } else {
            const auto& m = std::get<platform::MouseEvent>(d);
            if (m.action > platform::MouseAction::WheelDown || m.button > platform::MouseButton::None ||
                m.column < 0 || m.row < 0)
                return "decoded a mouse report the driver cannot take";
        }
    }
    if (chunks.heldAfterEnd) return "input is still held after the Esc timeout";
    for (Delivery other : {Delivery::Bytes, Delivery::Joined}) {
        const Outcome o = Deliver(plan, other);
        const char* way = other == Delivery::Bytes ? "byte by byte" : "joined";
        if (o.heldAfterEnd) return std::string("input is still held after the Esc timeout, ") + way;
        const std::size_t n = std::min(o.decoded.size(), chunks.decoded.size());
        for (std::size_t i = 0; i < n; ++i)
            if (!Same(o.decoded[i], chunks.decoded[i]))
                return "input " + std::to_string(i) + " decodes as " + Describe(chunks.decoded[i]) + " in chunks but as " +
                       Describe(o.decoded[i]) + " " + way;
        if (o.decoded.size() != chunks.decoded.size())
            return std::to_string(chunks.decoded.size()) + " inputs in chunks, " + std::to_string(o.decoded.size()) +
                   " " + way;
    }
    return {};
}

}  // namespace fuzzing
