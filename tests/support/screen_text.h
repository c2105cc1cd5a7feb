#pragma once
// The emulated screen read back as text, for tests that check what is shown.

#include <string>

#include "platform/video_memory.h"

namespace testing_support {

// The characters shown from (column, row) onwards, count cells long.
inline std::string Shown(int column, int row, int count) {
    std::string text;
    for (int c = column; c < column + count; ++c) text += static_cast<char>(platform::CellChar(c, row));
    return text;
}

}  // namespace testing_support
