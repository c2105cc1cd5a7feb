#pragma once
// A scratch directory per test and a way to run the tool's command line in
// the test's own process.

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

    // The tool run in a forked child, after prepare (which returns false when
    // the child cannot be made ready): its code, or -1 where it did not end by
    // exiting or was not made ready, and its messages.
    template <class Prepare>
    static Run ToolInChild(const std::vector<std::string>& args, Prepare prepare) {
        int pipes[2];
        if (::pipe(pipes) != 0) return {-1, {}, {}};
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipes[0]);
            if (!prepare()) ::_exit(255);
            const Run run = Tool(args);
            for (std::size_t at = 0; at < run.err.size();) {
                const ssize_t n = ::write(pipes[1], run.err.data() + at, run.err.size() - at);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
            ::_exit(run.code);
        }
        ::close(pipes[1]);
        std::string err;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipes[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<std::size_t>(n));
        ::close(pipes[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        const int code = WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
        return {code, {}, err};
    }

    // The tool run by the user nobody, in a child that gives up root for
    // good; code -1 where there is no such user or the child could not
    // become it.
    static Run ToolAsNobody(const std::vector<std::string>& args) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) return {-1, {}, {}};
        return ToolInChild(args, [nobody] {
            return ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0;
        });
    }

    testing_support::TempDirectory scratch_;
    const std::filesystem::path dir{scratch_.Path()};
};

}  // namespace tools_test
