#pragma once
// Whether the systems of the state lists answer: a TCP connection to each
// Internet address and, for telnet, the first bytes of the greeting. Many
// addresses are tried at once over non-blocking sockets, each within a
// time limit of its own and all within an overall one.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/board_address.h"

namespace tools {

// The addresses a terminal calls, as the viewer reads them from an Internet field.
using platform::BoardAddress;
using platform::CallProtocol;

enum class ProbeOutcome {
    Up,           // connected (telnet: and greeted)
    Refused,      // the host refused the connection
    NoAnswer,     // no connection within the per-host limit
    NoGreeting,   // telnet: connected, but silent within the per-host limit
    Closed,       // telnet: closed before a greeting
    Unreachable,  // another network error
    NoSuchHost,   // the name did not resolve
    Unchecked,    // the overall limit came first
};

struct ProbeResult {
    ProbeOutcome outcome = ProbeOutcome::Unchecked;
    std::string detail;  // for the table, safe to show
};

struct ProbeLimits {
    std::chrono::milliseconds perHost{10000};
    std::chrono::milliseconds overall{120000};
    std::size_t parallel = 64;  // sockets open at once
};

// One result per address, in the same order. Returns within the overall
// limit (and a few milliseconds).
std::vector<ProbeResult> ProbeAddresses(const std::vector<BoardAddress>& addresses, const ProbeLimits& limits);

// "up", "refused", "no answer" ...
std::string_view OutcomeName(ProbeOutcome outcome);

struct VerifyOptions {
    std::filesystem::path directory = ".";
    ProbeLimits limits;
    bool update = false;  // write the result and the date into each entry's Status
    std::string today;    // the date written, YYYY-MM-DD
};

// Probes every entry of the state files in the directory and prints a
// table of up, down and no address; with update, rewrites each file whose
// entries were checked. Returns the exit code: 0 when every address
// answered, 1 when one did not or went unchecked, 3 when a file could not
// be read or written.
int VerifyStateFiles(const VerifyOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tools
