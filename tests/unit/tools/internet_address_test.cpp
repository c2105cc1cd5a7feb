#include "tools/internet_address.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using tools::CallProtocol;
using tools::InternetAddress;

struct FieldCase {
    const char* field;
    std::vector<InternetAddress> expected;
};

constexpr CallProtocol Telnet = CallProtocol::Telnet;
constexpr CallProtocol Ssh = CallProtocol::Ssh;
constexpr CallProtocol Rlogin = CallProtocol::Rlogin;

// How people and the importers write an Internet field.
const FieldCase WrittenForms[] = {
    {"telnet://bbs.example.org:2323", {{Telnet, "bbs.example.org", 2323}}},
    {"TELNET://BBS.Example.org", {{Telnet, "BBS.Example.org", 23}}},
    {"ssh://sysop@bbs.example.org:2222/", {{Ssh, "bbs.example.org", 2222}}},
    {"rlogin://bbs.example.org", {{Rlogin, "bbs.example.org", 513}}},
    {"ssh: //bbs.example.org", {{Ssh, "bbs.example.org", 22}}},
    {"bbs.example.org", {{Telnet, "bbs.example.org", 23}}},
    {"bbs.example.org.", {{Telnet, "bbs.example.org", 23}}},
    {"bbs.example.org:2300", {{Telnet, "bbs.example.org", 2300}}},
    {"bbs.example.org:", {{Telnet, "bbs.example.org", 23}}},
    {"bbs.example.org 6400", {{Telnet, "bbs.example.org", 6400}}},
    {"ssh bbs.example.org 2222", {{Ssh, "bbs.example.org", 2222}}},
    {"SSH bbs.example.org", {{Ssh, "bbs.example.org", 22}}},
    {"telnet bbs.example.org:23", {{Telnet, "bbs.example.org", 23}}},
    {"  119.18.8.106  ", {{Telnet, "119.18.8.106", 23}}},
    {"telnet://[2001:db8::1]:2323", {{Telnet, "2001:db8::1", 2323}}},
    {"[::1]", {{Telnet, "::1", 23}}},
    // import-nodelist's form: one host with its protocol flags, hosts apart by ';'
    {"bbs.example.org (telnet:2323, binkp:24554)", {{Telnet, "bbs.example.org", 2323}}},
    {"bbs.example.org (binkp, telnet)", {{Telnet, "bbs.example.org", 23}}},
    {"a.example.org (binkp); b.example.org (telnet:60177)", {{Telnet, "b.example.org", 60177}}},
    {"bbs.example.org (binkp)", {}},
    // several addresses, each once
    {"telnet://a.example.org:23, ssh://a.example.org:22", {{Telnet, "a.example.org", 23}, {Ssh, "a.example.org", 22}}},
    {"a.example.org; telnet://a.example.org:23", {{Telnet, "a.example.org", 23}}},
    {"http://www.example.org; bbs.example.org", {{Telnet, "bbs.example.org", 23}}},
    // not callable
    {"", {}},
    {"http://www.example.org", {}},
    {"binkp://mail.example.org:24554", {}},
    {"sysop@example.org", {}},
    {"8086", {}},
    {"localhost", {}},
    {"1.2.3", {}},
    {"256.1.1.1", {}},
    {"Telnet only, ask the sysop", {}},
};

// Values that must never come out as a host or a port: option injection
// into ssh or telnet, shell and terminal control characters, out-of-range
// ports, overlong names.
const FieldCase HostileForms[] = {
    {"-oProxyCommand=touch.x.org", {}},
    {"ssh -oProxyCommand=sh.example.org", {}},
    {"ssh://-oProxyCommand=x.example.org", {}},
    {"telnet://bbs.example.org:23\x1B[2J", {}},
    {"bbs.example.org\x1B]52;c;SGVsbG8=\x07", {}},
    {"bbs.example.org`id`", {}},
    {"bbs.example.org$(id)", {}},
    {"bbs.example.org|sh", {}},
    {"bbs.example.org\"", {}},
    {"bbs.example.org:0", {}},
    {"bbs.example.org:65536", {}},
    {"bbs.example.org:-23", {}},
    {"bbs.example.org:+23", {}},
    {"bbs.example.org:123456", {}},
    {"bbs.exa%6dple.org", {}},
    {"bbs..example.org", {}},
    {".example.org", {}},
    {"bbs.-example.org", {}},
    {"telnet://[::1;id]:23", {}},
    {"telnet://[::1", {}},
    {"b\x82s.example.org", {}},
    {"bbs .example.org", {}},
    {"ssh bbs.example.org 22 -v", {}},
    {"ssh: //bbs. example.org", {}},
    // a safe piece beside a hostile one still counts
    {"bbs.example.org; -oProxyCommand=x.example.org", {{Telnet, "bbs.example.org", 23}}},
};

void ExpectParsed(const FieldCase& c) {
    const std::vector<InternetAddress> got = tools::ParseInternetAddresses(c.field);
    ASSERT_EQ(got.size(), c.expected.size()) << "field: " << c.field;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].protocol, c.expected[i].protocol) << c.field;
        EXPECT_EQ(got[i].host, c.expected[i].host) << c.field;
        EXPECT_EQ(got[i].port, c.expected[i].port) << c.field;
    }
}

TEST(InternetAddress, ReadsTheFormsPeopleAndImportersWrite) {
    for (const FieldCase& c : WrittenForms) ExpectParsed(c);
}

TEST(InternetAddress, RefusesHostileValues) {
    for (const FieldCase& c : HostileForms) ExpectParsed(c);
}

TEST(InternetAddress, LongNamesAreRefusedPastTheDnsLimits) {
    const std::string label63(63, 'a');
    EXPECT_TRUE(tools::IsHostName(label63 + ".org"));
    EXPECT_FALSE(tools::IsHostName(label63 + "a.org"));
    std::string name;
    while (name.size() < 251) name += "abcdefghi.";  // 260 characters with the TLD
    EXPECT_FALSE(tools::IsHostName(name + "org"));
    EXPECT_TRUE(tools::IsHostName(name.substr(0, 240) + "org"));
}

TEST(InternetAddress, UrlReadsBackToTheSameAddress) {
    const InternetAddress cases[] = {
        {Telnet, "bbs.example.org", 2323}, {Ssh, "10.0.0.1", 22}, {Rlogin, "2001:db8::1", 513}};
    for (const InternetAddress& address : cases) {
        const auto back = tools::ParseInternetAddress(tools::AddressUrl(address));
        ASSERT_TRUE(back.has_value()) << tools::AddressUrl(address);
        EXPECT_EQ(*back, address);
    }
    EXPECT_EQ(tools::AddressUrl({Rlogin, "2001:db8::1", 513}), "rlogin://[2001:db8::1]:513");
}

// Whatever the field holds, what comes out is safe for an argument list:
// only letters, digits, '.', '-' and ':' in a host, never a leading '-'.
TEST(InternetAddress, NothingButAHostAndAPortEverComesOut) {
    // Pieces of real forms and of attacks, strung together at random.
    const std::vector<std::string> pieces{
        "bbs", "example", ".", ".", ".org", "-", ":", "23", "2323", "99999", "0", "//", "://", "telnet", "ssh",
        "rlogin", "http", " ", " ", "(", ")", ",", ";", "[", "]", "::1", "@", "-o", "\x1B", "\x07", "\x9B", "\xFF",
        "`", "$(", "|", "'", "\"", "%", "/", "1.2.3.4", "256", "\t", "\n"};
    std::mt19937 random(18);
    std::size_t found = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string field;
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) field += pieces[random() % pieces.size()];
        for (const InternetAddress& a : tools::ParseInternetAddresses(field)) {
            ++found;
            ASSERT_FALSE(a.host.empty()) << field;
            ASSERT_NE(a.host.front(), '-') << field;
            ASSERT_TRUE(tools::IsHostName(a.host)) << field;
            for (char c : a.host)
                ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':') << field;
            ASSERT_NE(a.port, 0) << field;
        }
    }
    EXPECT_GT(found, 200u) << "the random fields must give addresses to check";
}

}  // namespace
