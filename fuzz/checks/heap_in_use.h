#pragma once
// How much the process holds on the heap, for the checks that bound what a
// reader keeps of endless input.

#include <cstddef>
#include <optional>

namespace fuzzing {

// The bytes allocated and not yet freed, where the allocator says
// (AddressSanitizer's, or the C library's); nothing where it cannot.
std::optional<std::size_t> HeapInUse();

}  // namespace fuzzing
