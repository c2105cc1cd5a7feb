#include "platform/terminal/plain_frames.h"

#include "format/cp437.h"

namespace platform::terminal {

void PlainFrames::Render(const VideoBytes& cells, std::string& out, std::string_view newline) {
    // The pick list polls for keys a hundred times a second over the same cells.
    if (sent_ && cells == lastCells_) return;
    lastCells_ = cells;
    std::string text;
    for (int row = 0; row < ScreenHeight; ++row) {
        int end = ScreenWidth;
        const auto at = [&](int column) { return cells[static_cast<std::size_t>(2 * (row * ScreenWidth + column))]; };
        while (end > 0 && (at(end - 1) == ' ' || at(end - 1) == 0)) --end;
        for (int column = 0; column < end; ++column) text += format::Cp437Utf8(at(column) == 0 ? ' ' : at(column));
        text += newline;
    }
    if (sent_ && text == last_) return;
    out += text;
    last_ = std::move(text);
    sent_ = true;
}

}  // namespace platform::terminal
