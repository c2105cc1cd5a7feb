// Every committed fuzz input through its target's property check: the seeds
// keep the checks honest on ordinary input, the regressions keep mended
// faults mended.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/checks/fuzz_checks.h"

namespace {

std::vector<std::filesystem::path> InputsOf(std::string_view target) {
    std::vector<std::filesystem::path> inputs;
    for (const char* kind : {"corpus", "regressions"}) {
        const std::filesystem::path folder = std::filesystem::path(TALQUIRE_FUZZ_DIR) / kind / target;
        if (!std::filesystem::is_directory(folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    return inputs;
}

class FuzzReplay : public ::testing::TestWithParam<fuzzing::FuzzTarget> {};

TEST_P(FuzzReplay, EveryCommittedInputKeepsTheProperties) {
    const std::vector<std::filesystem::path> inputs = InputsOf(GetParam().name);
    // A target without seeds would replay nothing and pass for nothing.
    ASSERT_FALSE(inputs.empty()) << "no committed inputs for " << GetParam().name;
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(GetParam().check(fuzzing::FuzzInput(bytes)), "") << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzzing::FuzzTargets),
                         [](const auto& target) { return std::string(target.param.name); });

}  // namespace
