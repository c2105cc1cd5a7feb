#include "platform/terminal/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::terminal::TelnetInput;
using namespace std::string_literals;

struct Case {
    const char* name;
    std::string bytes;
    std::string data;
    int columns = 0, rows = 0;  // the size reported, 0 for none
};

const std::vector<Case> Cases = {
    {"plain bytes pass", "abc\r\0"s, "abc\r\0"s},
    {"IAC IAC is a data 255", "a\xff\xff" "b"s, "a\xff" "b"s},
    {"negotiations go", "\xff\xfb\x01\xff\xfd\x03x\xff\xfe\x22\xff\xfc\x18y"s, "xy"s},
    {"one-byte commands go", "\xff\xf1q\xff\xf9r\xff\xf6s"s, "qrs"s},
    {"NAWS in the pick list is no key P", "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0" "z"s, "z"s, 80, 25},
    {"NAWS with a doubled 255", "\xff\xfa\x1f\x00\xff\xff\x00\x30\xff\xf0"s, ""s, 255, 48},
    {"other sub-negotiations go", "\xff\xfa\x18\x00VT100\xff\xf0k"s, "k"s},
    {"an overlong sub-negotiation is skipped", "\xff\xfa\x27" + std::string(300, 'v') + "\xff\xf0" "k"s, "k"s},
    {"a size of 0 means unknown", "\xff\xfa\x1f\x00\x00\x00\x00\xff\xf0"s, ""s},
    {"a sub-negotiation broken off by another command ends", "\xff\xfa\x1f\x00\xff\xfd\x01m"s, "m"s},
};

TEST(TelnetInput, TakesTheProtocolOutOfTheInputWholeOrSplit) {
    for (const auto& c : Cases) {
        for (std::size_t chunk : {c.bytes.size(), std::size_t{1}, std::size_t{3}}) {
            TelnetInput telnet;
            std::string data;
            for (std::size_t at = 0; at < c.bytes.size(); at += chunk) telnet.Filter(std::string_view(c.bytes).substr(at, chunk), data);
            EXPECT_EQ(data, c.data) << c.name << " in chunks of " << chunk;
            const auto size = telnet.TakeWindowSize();
            EXPECT_EQ(size ? size->columns : 0, c.columns) << c.name;
            EXPECT_EQ(size ? size->rows : 0, c.rows) << c.name;
            EXPECT_FALSE(telnet.TakeWindowSize()) << c.name << ": a size is taken once";
        }
    }
}

}  // namespace
