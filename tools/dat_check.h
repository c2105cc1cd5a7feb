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
    // Warnings: the file is sound, but the viewer does not show all of it. value: the entries.
    PastPickList,    // the pick list names only the first 255
    PastViewer,      // the viewer shows only the first 32,767
};

bool IsWarning(CheckFindingKind kind);

struct CheckFinding {
    CheckFindingKind kind;
    std::size_t entry = 0;  // 1-based; 0 for the file as a whole
    format::BbsField field = format::BbsField::Status;
    std::size_t value = 0;
    std::size_t position = 0;
    std::size_t count = 0;
};

struct CheckReport {
    std::size_t records = 0;
    std::vector<CheckFinding> findings;
    bool Sound() const;
};

CheckReport CheckDatBytes(std::string_view bytes);

// The same one record at a time: the findings of entry (1-based) ...
void CheckRecord(const format::BbsRecord& record, std::size_t entry, std::vector<CheckFinding>& findings);
// ... and those of the file as a whole, once its records are counted.
std::vector<CheckFinding> CheckWholeFile(std::size_t records, std::size_t trailingBytes);

// One line for a finding, e.g. "entry 03, SystemName: length byte 200, the
// field holds 61".
std::string DescribeFinding(const CheckFinding& finding);

}  // namespace tools
