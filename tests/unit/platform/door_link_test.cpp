#include "platform/terminal/door_link.h"

#include <gtest/gtest.h>

namespace {

using platform::terminal::ParseHostPort;
using platform::terminal::ParseSeconds;

TEST(DoorLink, TimeSettingsInSeconds) {
    struct Case {
        const char* text;
        long ms;  // -1: refused
    } cases[] = {
        {"300", 300'000}, {"0", 0}, {"0.5", 500}, {"1.25", 1250}, {"2.0005", 2000}, {".5", 500},
        {"", -1}, {"-1", -1}, {"5m", -1}, {"1e3", -1}, {" 5", -1}, {".", -1}, {"99999999999", -1},
    };
    for (const auto& c : cases) {
        const auto ms = ParseSeconds(c.text);
        EXPECT_EQ(ms ? *ms : -1, c.ms) << '"' << c.text << '"';
    }
}

TEST(DoorLink, ConnectTargets) {
    struct Case {
        const char* text;
        const char* host;  // nullptr: refused
        const char* port;
    } cases[] = {
        {"127.0.0.1:2323", "127.0.0.1", "2323"}, {"bbs.example.org:23", "bbs.example.org", "23"},
        {"[::1]:5000", "::1", "5000"},           {"localhost", nullptr, nullptr},
        {":23", nullptr, nullptr},               {"host:", nullptr, nullptr},
        {"host:0", nullptr, nullptr},            {"host:65536", nullptr, nullptr},
        {"host:23x", nullptr, nullptr},          {"::1:23", nullptr, nullptr},
        {"[::1]23", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto target = ParseHostPort(c.text);
        ASSERT_EQ(target.has_value(), c.host != nullptr) << c.text;
        if (!target) continue;
        EXPECT_EQ(target->host, c.host);
        EXPECT_EQ(target->port, c.port);
    }
}

}  // namespace
