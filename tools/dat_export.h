#pragma once
// The state lists out to a terminal's dialing directory, or to a web page.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "format/state_table.h"
#include "tools/dialdir.h"
#include "tools/dialdir_import.h"

namespace tools {

struct DialdirExport {
    std::vector<DialdirEntry> entries;
    std::size_t withoutAddress = 0;     // entries with no callable Internet address
    std::size_t otherProtocol = 0;      // addresses the terminal has no connection type for
    std::size_t repeats = 0;            // addresses an entry of the same name already gave
    std::vector<std::string> notes;     // one line per entry left out, "WA 03 Name: ..."
};

// One directory entry per callable address of every listed entry, states in
// menu order (only those with include set). The first address of an entry
// takes its system name, the others "Name (SSH)", "Name (Telnet 2)" ...;
// names repeat nowhere, ignoring case. An entry listed twice (the same name
// and address) is written once.
DialdirExport ExportDialdir(const StateLists& states, const std::array<bool, format::StateCount>& include,
                            DialdirFormat format);

// One self-contained page (no script, no outside resource) with a section
// per included state: each entry's fields under the entry screen's labels and
// a link per callable address. Every value is escaped.
std::string ExportHtml(const StateLists& states, const std::array<bool, format::StateCount>& include);

}  // namespace tools
