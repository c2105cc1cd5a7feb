// The libFuzzer entry of one target, named by TALQUIRE_FUZZ_TARGET. A broken
// property stops the run on the spot, so libFuzzer keeps the input.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/checks/fuzz_checks.h"

namespace {

constexpr std::string (*TargetCheck())(fuzzing::FuzzInput) {
    for (const fuzzing::FuzzTarget& target : fuzzing::FuzzTargets)
        if (target.name == std::string_view(TALQUIRE_FUZZ_TARGET)) return target.check;
    return nullptr;
}

constexpr auto Check = TargetCheck();
static_assert(Check != nullptr, "TALQUIRE_FUZZ_TARGET names no fuzz target");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = Check(fuzzing::FuzzInput(data, size));
    if (!broken.empty()) {
        std::fprintf(stderr, "talquire fuzz %s: property broken: %s\n", TALQUIRE_FUZZ_TARGET, broken.c_str());
        __builtin_trap();
    }
    return 0;
}
