#include "fuzz/checks/heap_in_use.h"

#include <cstdlib>  // defines __GLIBC__ where it is the C library

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_HEAP_FROM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_HEAP_FROM_ASAN 1
#endif

#if defined(FUZZ_HEAP_FROM_ASAN)
#include <sanitizer/allocator_interface.h>
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#include <malloc.h>
#define FUZZ_HEAP_FROM_GLIBC 1
#endif

namespace fuzzing {

std::optional<std::size_t> HeapInUse() {
#if defined(FUZZ_HEAP_FROM_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(FUZZ_HEAP_FROM_GLIBC)
    return mallinfo2().uordblks;
#else
    return std::nullopt;
#endif
}

}  // namespace fuzzing
