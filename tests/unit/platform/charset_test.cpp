#include "platform/terminal/charset.h"

#include <gtest/gtest.h>

namespace {

using platform::terminal::ParseCharsetSetting;
using platform::terminal::TerminalCharset;

TEST(Charset, NamesInAnyCaseAndTheDefault) {
    struct Case {
        const char* value;
        TerminalCharset charset;
        bool named;
    };
    const Case cases[] = {
        {nullptr, TerminalCharset::Utf8, false}, {"", TerminalCharset::Utf8, false},
        {"utf8", TerminalCharset::Utf8, true},   {"UTF-8", TerminalCharset::Utf8, true},
        {"cp437", TerminalCharset::Cp437, true}, {"CP437", TerminalCharset::Cp437, true},
    };
    for (const auto& c : cases) {
        const auto setting = ParseCharsetSetting(c.value);
        ASSERT_TRUE(setting.has_value()) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(setting->charset, c.charset) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(setting->named, c.named) << (c.value ? c.value : "(unset)");
    }
}

TEST(Charset, UnknownNamesAreRefused) {
    for (const char* value : {"latin1", "cp 437", "437", "utf", " utf8", "cp437 "})
        EXPECT_FALSE(ParseCharsetSetting(value).has_value()) << value;
}

}  // namespace
