#pragma once
// The screen for a reader without a terminal (standard output a file or a
// pipe, or TERM=dumb): at each frame point whose screen reads differently
// from the last one sent, its 25 rows as plain UTF-8 lines, each without its
// trailing blanks. No escape sequence, no colour: what changed only in its
// colours (a bar moved over the same text) sends nothing.

#include <string>
#include <string_view>

#include "platform/video_memory.h"

namespace platform::terminal {

class PlainFrames {
public:
    // Appends the rows of cells to out, each ended by newline, unless they
    // read as the last frame's did.
    void Render(const VideoBytes& cells, std::string& out, std::string_view newline);

private:
    std::string last_;
    VideoBytes lastCells_{};
    bool sent_ = false;
};

}  // namespace platform::terminal
