#pragma once
// The one text screen of the emulated PC: 80 x 25 cells of (character,
// attribute), 4000 bytes, row after row. The colour segment B800h and the
// monochrome segment B000h both map here. Every store is bounds checked.

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int ScreenWidth = 80;
inline constexpr int ScreenHeight = 25;
inline constexpr std::uint32_t VideoMemorySize = ScreenWidth * ScreenHeight * 2;
inline constexpr std::uint16_t ColourSegment = 0xB800;
inline constexpr std::uint16_t MonoSegment = 0xB000;

using VideoBytes = std::array<std::uint8_t, VideoMemorySize>;

// The screen at power-on and after a mode set: blanks in light grey on black.
constexpr VideoBytes BlankScreen() {
    VideoBytes bytes{};
    for (std::uint32_t i = 0; i < VideoMemorySize; i += 2) {
        bytes[i] = ' ';
        bytes[i + 1] = 7;
    }
    return bytes;
}

// Read-only view for whoever shows the screen (the presenter, tests).
const VideoBytes& VideoMemory();

// Byte access through a segment and offset, as the original reached it.
// An unknown segment or an offset at or past 4000 reads 0 and writes nothing.
std::uint8_t PeekVideo(std::uint16_t segment, std::uint32_t offset);
void PokeVideo(std::uint16_t segment, std::uint32_t offset, std::uint8_t value);

// Cell access for the console, 1-based absolute column and row; out-of-range
// cells are ignored (reads give a blank in attribute 0).
std::uint8_t CellChar(int column, int row);
std::uint8_t CellAttr(int column, int row);
void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute);

// Whole-block copies for the screen save buffer.
void CopyVideoOut(VideoBytes& into);
void CopyVideoIn(const VideoBytes& from);

}  // namespace platform
