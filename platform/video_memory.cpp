#include "platform/video_memory.h"

#include "platform/pc.h"

namespace platform {
namespace {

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

const VideoBytes& VideoMemory() { return ThePc().video; }

std::uint8_t PeekVideo(std::uint16_t segment, std::uint32_t offset) {
    if (!KnownSegment(segment) || offset >= VideoMemorySize) return 0;
    return ThePc().video[offset];
}

void PokeVideo(std::uint16_t segment, std::uint32_t offset, std::uint8_t value) {
    if (!KnownSegment(segment) || offset >= VideoMemorySize) return;
    ThePc().video[offset] = value;
}

std::uint8_t CellChar(int column, int row) {
    return InsideScreen(column, row) ? ThePc().video[CellOffsetOf(column, row)] : ' ';
}

std::uint8_t CellAttr(int column, int row) {
    return InsideScreen(column, row) ? ThePc().video[CellOffsetOf(column, row) + 1] : 0;
}

void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
    if (!InsideScreen(column, row)) return;
    VideoBytes& video = ThePc().video;
    const std::uint32_t offset = CellOffsetOf(column, row);
    video[offset] = character;
    video[offset + 1] = attribute;
}

void CopyVideoOut(VideoBytes& into) { into = ThePc().video; }
void CopyVideoIn(const VideoBytes& from) { ThePc().video = from; }

}  // namespace platform
