#pragma once
// Finding what in a state data file the format does not allow or the viewer
// cannot show.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "format/bbs_record.h"

namespace tools {

enum class CheckFindingKind {
    NoWholeRecord,   // the viewer refuses such a file
    TrailingBytes,   // value: how many
    LengthTooLarge,  // value: the length byte
    ControlByte,     // value: the first such byte; position: its character; count: how many
};

struct CheckFinding {
    CheckFindingKind kind;
    std::size_t entry = 0;  // 1-based; 0 for the file as a whole
    app::BbsField field = app::BbsField::Status;
    std::size_t value = 0;
    std::size_t position = 0;
    std::size_t count = 0;
};

struct CheckReport {
    std::size_t records = 0;
    std::vector<CheckFinding> findings;
    bool Sound() const { return findings.empty(); }
};

CheckReport CheckDatBytes(std::string_view bytes);

// One line for a finding, e.g. "entry 03, SystemName: length byte 200, the
// field holds 61".
std::string DescribeFinding(const CheckFinding& finding);

}  // namespace tools
