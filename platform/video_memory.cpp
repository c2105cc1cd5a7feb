#include "platform/video_memory.h"

namespace platform {
namespace {

VideoBytes VideoMemoryBytes = [] {
    VideoBytes bytes{};
    for (std::uint32_t i = 0; i < VideoMemorySize; i += 2) {
        bytes[i] = ' ';
        bytes[i + 1] = 7;
    }
    return bytes;
}();

bool KnownSegment(std::uint16_t segment) {
    return segment == ColourSegment || segment == MonoSegment;
}

bool InsideScreen(int column, int row) {
    return column >= 1 && column <= ScreenWidth && row >= 1 && row <= ScreenHeight;
}

std::uint32_t CellOffsetOf(int column, int row) {
    return static_cast<std::uint32_t>((row - 1) * ScreenWidth * 2 + (column - 1) * 2);
}

}  // namespace

const VideoBytes& VideoMemory() { return VideoMemoryBytes; }

std::uint8_t PeekVideo(std::uint16_t segment, std::uint32_t offset) {
    if (!KnownSegment(segment) || offset >= VideoMemorySize) return 0;
    return VideoMemoryBytes[offset];
}

void PokeVideo(std::uint16_t segment, std::uint32_t offset, std::uint8_t value) {
    if (!KnownSegment(segment) || offset >= VideoMemorySize) return;
    VideoMemoryBytes[offset] = value;
}

std::uint8_t CellChar(int column, int row) {
    return InsideScreen(column, row) ? VideoMemoryBytes[CellOffsetOf(column, row)] : ' ';
}

std::uint8_t CellAttr(int column, int row) {
    return InsideScreen(column, row) ? VideoMemoryBytes[CellOffsetOf(column, row) + 1] : 0;
}

void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
    if (!InsideScreen(column, row)) return;
    const std::uint32_t offset = CellOffsetOf(column, row);
    VideoMemoryBytes[offset] = character;
    VideoMemoryBytes[offset + 1] = attribute;
}

void CopyVideoOut(VideoBytes& into) { into = VideoMemoryBytes; }
void CopyVideoIn(const VideoBytes& from) { VideoMemoryBytes = from; }

void ResetVideoMemory() {
    for (std::uint32_t i = 0; i < VideoMemorySize; i += 2) {
        VideoMemoryBytes[i] = ' ';
        VideoMemoryBytes[i + 1] = 7;
    }
}

}  // namespace platform
