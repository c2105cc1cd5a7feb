// Colour markup over any viewport and cursor start. The input's first nine
// bytes choose the viewport's corners, the cursor, the start position, the
// attribute and clearToEnd; the rest is the markup. Positions run one past
// the screen so that viewports and moves the console refuses are tried too.

#include <string>
#include <string_view>

#include "fuzz/checks/fuzz_checks.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/video_memory.h"
#include "tui/colour_markup.h"

namespace fuzzing {

namespace {

constexpr std::size_t SettingBytes = 9;

// Every cell different from its neighbours, so a stray write or a scroll
// that reaches outside the viewport shows.
void FillWithPattern() {
    for (int row = 1; row <= platform::ScreenHeight; ++row)
        for (int column = 1; column <= platform::ScreenWidth; ++column)
            platform::PutCell(column, row, static_cast<std::uint8_t>(column + 80 * row),
                              static_cast<std::uint8_t>(row * 7 + column));
}

bool Inside(const platform::Viewport& view, int column, int row) {
    return column >= view.left && column <= view.right && row >= view.top && row <= view.bottom;
}

}  // namespace

std::string CheckMarkupInput(FuzzInput input) {
    if (input.size() < SettingBytes) return {};
    platform::HeadlessBackend pc;
    FillWithPattern();
    const auto columnAt = [&](std::size_t i) { return input[i] % (platform::ScreenWidth + 2); };
    const auto rowAt = [&](std::size_t i) { return input[i] % (platform::ScreenHeight + 2); };
    platform::SetViewport(columnAt(0), rowAt(1), columnAt(2), rowAt(3));
    platform::MoveCursor(columnAt(4), rowAt(5));
    const int startColumn = columnAt(6);
    const int startRow = rowAt(7);
    platform::CurrentAttribute = input[8];
    const bool clearToEnd = (input[8] & 1) != 0;

    const platform::Viewport view = platform::CurrentViewport();
    platform::VideoBytes before;
    platform::CopyVideoOut(before);

    const std::string_view markup(reinterpret_cast<const char*>(input.data() + SettingBytes),
                                  input.size() - SettingBytes);
    tui::WriteMarkup(startColumn, startRow, markup, clearToEnd);

    for (int row = 1; row <= platform::ScreenHeight; ++row)
        for (int column = 1; column <= platform::ScreenWidth; ++column) {
            if (Inside(view, column, row)) continue;
            const std::size_t at = static_cast<std::size_t>(((row - 1) * platform::ScreenWidth + column - 1) * 2);
            if (platform::VideoMemory()[at] != before[at] || platform::VideoMemory()[at + 1] != before[at + 1])
                return "cell " + std::to_string(column) + "," + std::to_string(row) + " outside the viewport changed";
        }
    const platform::Viewport after = platform::CurrentViewport();
    if (after.left != view.left || after.top != view.top || after.right != view.right || after.bottom != view.bottom)
        return "the viewport changed";
    if (!Inside(view, platform::CursorScreenColumn(), platform::CursorScreenRow()))
        return "the cursor left the viewport";
    return {};
}

}  // namespace fuzzing
