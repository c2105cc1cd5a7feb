#pragma once
// A terminal's dialing directory into the state lists: each system becomes
// an entry with its name and Internet address, added after the entries a
// state already has. A system listed twice (the same name, or "Name (SSH)"
// beside "Name", as export writes them) becomes one entry with every address, and
// a system the state already lists with those addresses is not added again.

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "format/bbs_record.h"
#include "format/state_table.h"
#include "tools/dialdir.h"
#include "tools/nodelist_import.h"

namespace tools {

using StateLists = std::array<std::vector<format::BbsRecord>, format::StateCount>;

// Host name (lower case) -> index into format::StateTable, for every host of
// every entry a nodelist import placed.
std::map<std::string, int> HostStates(const StateLists& states);

struct DialdirImportResult {
    StateLists states;                              // what each state lists afterwards
    std::array<std::size_t, format::StateCount> added{};  // new entries per state
    std::array<bool, format::StateCount> changed{};       // added to, or an entry gained an address
    std::size_t systems = 0;        // systems the directory lists
    std::size_t imported = 0;       // systems that became new entries or new addresses
    std::size_t merged = 0;         // systems folded into another entry (twins, repeats)
    std::size_t alreadyListed = 0;  // systems the state already had
    std::size_t skipped = 0;        // no usable address, another connection type, no state
    // Values build would refuse (a character code page 437 lacks, too long,
    // a control character, no name). When there are any, nothing is written.
    std::vector<std::string> errors;
    std::vector<std::string> notes;  // one line per skipped or merged system
};

// Places every system in state (an index into format::StateTable), or with
// state -1 in the state hostStates gives the host of its first address.
DialdirImportResult ImportDialdir(const DialdirReading& reading, const StateLists& existing, int state,
                                  const std::map<std::string, int>& hostStates = {});

}  // namespace tools
