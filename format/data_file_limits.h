#pragma once
// How much of a state file the viewer takes, which the data tool warns of.

#include <cstdint>

namespace format {

// The most entries a file can show: the record index is signed 16-bit, so
// a larger file shows its first 32,767 entries.
inline constexpr std::int32_t MaxEntries = 32767;

// As many names as the pick list takes; a longer file lists its first 255.
inline constexpr int PickNameCount = 255;

}  // namespace format
