#pragma once
// A scratch directory per test and a way to run the tool's command line in
// the test's own process.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_directory.h"
#include "tools/data_tool.h"

namespace tools_test {

class ScratchDir : public ::testing::Test {
protected:
    std::filesystem::path Put(const std::string& name, const std::string& bytes) const {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Slurp(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
        return names;
    }

    struct Run {
        int code;
        std::string out;
        std::string err;
    };
    // terminal: standard output is taken for a terminal; input: what "-" reads.
    static Run Tool(std::vector<std::string> args, bool terminal = false, int input = 0) {
        args.insert(args.begin(), "talquire-dat");
        std::vector<const char*> argv;
        for (const std::string& arg : args) argv.push_back(arg.c_str());
        std::ostringstream out, err;
        const tools::ToolContext context{out, err, input, terminal};
        const int code = tools::RunDataTool(static_cast<int>(argv.size()), argv.data(), context);
        return {code, out.str(), err.str()};
    }

    testing_support::TempDirectory scratch_;
    const std::filesystem::path dir{scratch_.Path()};
};

}  // namespace tools_test
