#pragma once
// The entry screen's rows, top to bottom, with their labels, for the
// readable forms of an entry.

#include <array>
#include <string_view>

#include "format/bbs_record.h"

namespace tools {

struct EntryLabel {
    app::BbsField field;
    std::string_view label;
};

inline constexpr std::array<EntryLabel, app::BbsFieldCount> EntryLabels{{
    {app::BbsField::Status, "Status"},
    {app::BbsField::SystemName, "System Name"},
    {app::BbsField::SysOpName, "SysOp Name"},
    {app::BbsField::MultiLine, "MultiLine"},
    {app::BbsField::PhoneNumbers, "Phone Number(s)"},
    {app::BbsField::BaudRates, "Baud Rates"},
    {app::BbsField::BbsHours, "BBS Hours"},
    {app::BbsField::BbsLocation, "BBS Location"},
    {app::BbsField::AccessTypes, "Access Types"},
    {app::BbsField::BbsSoftware, "BBS Software"},
    {app::BbsField::ComputerSystem, "Computer System"},
    {app::BbsField::Emulation, "Emulation"},
    {app::BbsField::OperatingSystem, "Operating System"},
    {app::BbsField::NetworkAddress, "Network Address"},
    {app::BbsField::Internet, "Internet"},
    {app::BbsField::EMail, "E-Mail"},
    {app::BbsField::Established, "Established"},
    {app::BbsField::Information1, "Information 1"},
    {app::BbsField::Information2, "Information 2"},
    {app::BbsField::Information3, "Information 3"},
    {app::BbsField::Information4, "Information 4"},
    {app::BbsField::Information5, "Information 5"},
}};

}  // namespace tools
