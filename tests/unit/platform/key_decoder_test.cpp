#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "tui/key_reader.h"

namespace {

using platform::MouseAction;
using platform::MouseButton;
using platform::MouseEvent;
using platform::PcKey;
using platform::terminal::DecodedInput;
using platform::terminal::KeyDecoder;
using platform::terminal::TerminalCharset;

// Decoded keys written as "c:s" pairs, mouse events as "M<action><button>@col,row".
std::string Describe(const std::vector<DecodedInput>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ' ';
        if (const auto* key = std::get_if<PcKey>(&item)) {
            out += std::to_string(key->character) + ":" + std::to_string(key->scan);
        } else if (const auto* report = std::get_if<platform::terminal::CursorReport>(&item)) {
            out += "R" + std::to_string(report->row) + "," + std::to_string(report->column);
        } else {
            const auto& m = std::get<MouseEvent>(item);
            static const char* actions[] = {"press", "release", "motion", "wheelup", "wheeldown"};
            static const char* buttons[] = {"L", "R", "M", "-"};
            out += std::string("M") + actions[static_cast<int>(m.action)] + buttons[static_cast<int>(m.button)] + "@" +
                   std::to_string(m.column) + "," + std::to_string(m.row);
        }
    }
    return out;
}

std::string DecodeWhole(const std::string& bytes, TerminalCharset charset = TerminalCharset::Utf8) {
    KeyDecoder d(charset);
    d.Add(bytes);
    return Describe(d.TakeDecoded());
}

std::string DecodeByteByByte(const std::string& bytes, TerminalCharset charset = TerminalCharset::Utf8) {
    KeyDecoder d(charset);
    std::vector<DecodedInput> all;
    for (char c : bytes) {
        d.Add(c);
        for (auto& item : d.TakeDecoded()) all.push_back(item);
    }
    return Describe(all);
}

struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
};

void CheckTable(const std::vector<Case>& cases, TerminalCharset charset = TerminalCharset::Utf8) {
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeWhole(c.bytes, charset), c.expected) << c.name << " (whole)";
        EXPECT_EQ(DecodeByteByByte(c.bytes, charset), c.expected) << c.name << " (split)";
    }
}

// The decoder takes the one table entry a buffer begins with; were one
// sequence the beginning of another, the longer key could never be typed.
TEST(KeyDecoder, NoTableSequenceBeginsAnother) {
    const std::vector<std::string> sequences = platform::terminal::KeySequences();
    ASSERT_GT(sequences.size(), 100u);
    for (const std::string& a : sequences) {
        int same = 0;
        for (const std::string& b : sequences) {
            if (a == b) ++same;
            else EXPECT_FALSE(b.starts_with(a)) << testing::PrintToString(a) << " begins " << testing::PrintToString(b);
        }
        EXPECT_EQ(same, 1) << testing::PrintToString(a) << " appears " << same << " times";
    }
}

TEST(KeyDecoder, XtermAndVte) {
    CheckTable({
        {"F1", "\033OP", "0:59"},
        {"F4", "\033OS", "0:62"},
        {"F5", "\033[15~", "0:63"},
        {"F10", "\033[21~", "0:68"},
        {"F11 F12", "\033[23~\033[24~", "0:133 0:134"},
        {"Shift+F1", "\033[1;2P", "0:84"},
        {"Shift+F5", "\033[15;2~", "0:88"},
        {"Ctrl+F3", "\033[1;5R", "0:96"},
        {"Alt+F10", "\033[21;3~", "0:113"},
        {"Shift+F12 Ctrl+F11 Alt+F12", "\033[24;2~\033[23;5~\033[24;3~", "0:136 0:137 0:140"},
        {"Home End", "\033[H\033[F", "0:71 0:79"},
        {"app-mode Home End", "\033OH\033OF", "0:71 0:79"},
        {"arrows", "\033[A\033[B\033[C\033[D", "0:72 0:80 0:77 0:75"},
        {"app-mode arrows", "\033OA\033OD", "0:72 0:75"},
        {"Ins Del PgUp PgDn", "\033[2~\033[3~\033[5~\033[6~", "0:82 0:83 0:73 0:81"},
        {"Ctrl+PgUp Ctrl+PgDn", "\033[5;5~\033[6;5~", "0:132 0:118"},
        {"Ctrl+Left Ctrl+Right", "\033[1;5D\033[1;5C", "0:115 0:116"},
        {"Ctrl+Home Ctrl+End", "\033[1;5H\033[1;5F", "0:119 0:117"},
        {"Ctrl+Up has its PC code", "\033[1;5A", "0:141"},
        {"Alt+Up Alt+Del", "\033[1;3A\033[3;3~", "0:152 0:163"},
        {"shifted cursor keys are plain", "\033[1;2A\033[6;2~", "0:72 0:81"},
        {"Alt before Ctrl before Shift", "\033[1;8P\033[1;6P", "0:104 0:94"},
        {"Shift+Tab", "\033[Z", "0:15"},
        {"old SS3 modifier forms", "\033O5D\033O2P\033O1;2P", "0:115 0:84 0:84"},
        {"kitty Shift+F3", "\033[13;2~", "0:86"},
        {"iTerm2 Meta as Alt", "\033[1;9A\033[1;10P", "0:152 0:104"},
        {"iTerm2 Alt+arrow", "\033\033[A", "0:152"},
    });
}

TEST(KeyDecoder, TmuxScreenAndLinuxConsole) {
    CheckTable({
        {"Home End as VT220", "\033[1~\033[4~", "0:71 0:79"},
        {"Ctrl+Home as tmux", "\033[1;5~", "0:119"},
        {"console F1-F5", "\033[[A\033[[B\033[[C\033[[D\033[[E", "0:59 0:60 0:61 0:62 0:63"},
        {"console Shift+Tab", "\033\t", "0:15"},
        {"console Shift+F3 and Shift+F10", "\033[25~\033[34~", "0:86 0:93"},
    });
}

TEST(KeyDecoder, Rxvt) {
    CheckTable({
        {"old F1-F4", "\033[11~\033[14~", "0:59 0:62"},
        {"Home End", "\033[7~\033[8~", "0:71 0:79"},
        {"Shift+arrow", "\033[a\033[d", "0:72 0:75"},
        {"Ctrl+arrow", "\033Oc\033Od", "0:116 0:115"},
        {"Ctrl+Home Ctrl+F1", "\033[7^\033[11^", "0:119 0:94"},
        {"Shift+F11 Ctrl+Shift+F2", "\033[23$\033[12@", "0:135 0:95"},
        {"Shift+F5 as F15", "\033[28~", "0:88"},
    });
}

// What SyncTERM documents that it sends, and the older ANSI-BBS forms.
TEST(KeyDecoder, SyncTermAndAnsiBbs) {
    CheckTable({
        {"arrows", "\033[A\033[B\033[C\033[D", "0:72 0:80 0:77 0:75"},
        {"Home End", "\033[H\033[K", "0:71 0:79"},
        {"PgUp PgDn", "\033[V\033[U", "0:73 0:81"},
        {"Ins, and Del as DEL", "\033[@\x7f", "0:82 8:14"},
        {"F1 F5 F6 F10 F11 F12", "\033[11~\033[15~\033[17~\033[21~\033[23~\033[24~", "0:59 0:63 0:64 0:68 0:133 0:134"},
        {"Shift+F1 Alt+F12 Ctrl+F6", "\033[11;2~\033[24;3~\033[17;5~", "0:84 0:140 0:99"},
        {"Back Tab", "\033[Z", "0:15"},
    }, TerminalCharset::Cp437);
}

// A telnet client ends a line with CR LF or CR NUL; terminals send CR alone.
TEST(KeyDecoder, TelnetLineEndsAreOneEnter) {
    for (auto charset : {TerminalCharset::Utf8, TerminalCharset::Cp437}) {
        CheckTable({
            {"CR", "\r", "13:28"},
            {"CR LF", "\r\n", "13:28"},
            {"CR NUL", std::string("\r\0", 2), "13:28"},
            {"two Enters", "\r\n\r\n", "13:28 13:28"},
            {"CR CR", "\r\r", "13:28 13:28"},
            {"only the byte right after CR", std::string("\r\n\n\r\0\0", 6), "13:28 10:36 13:28 0:3"},
            {"LF alone is Ctrl+J", "\n", "10:36"},
            {"CR then a letter", "\ra", "13:28 97:30"},
        }, charset);
    }
    // The Enter does not wait for a line feed that may follow.
    KeyDecoder d;
    d.Add('\r');
    EXPECT_EQ(Describe(d.TakeDecoded()), "13:28");
    EXPECT_FALSE(d.HasPending());
    d.Add('\n');
    EXPECT_EQ(Describe(d.TakeDecoded()), "");
}

TEST(KeyDecoder, Cp437TerminalTypesCodePageBytes) {
    CheckTable({
        {"accented and graphic bytes", "\x82\xe1\xb0" "a", "130:0 225:0 176:0 97:30"},
        {"no UTF-8 decoding", "\xc3\xa9", "195:0 169:0"},
        {"keys still decode", "\033[A\xfe", "0:72 254:0"},
    }, TerminalCharset::Cp437);
}

TEST(KeyDecoder, TypedCharacters) {
    CheckTable({
        {"letters keep their scan codes", "aZ", "97:30 90:44"},
        {"digits and punctuation", "1!-~", "49:2 33:2 45:12 126:41"},
        {"Enter", "\r", "13:28"},
        {"Tab", "\t", "9:15"},
        {"Backspace as DEL and ^H", std::string("\x7f\x08"), "8:14 8:14"},
        {"Ctrl+letters", std::string("\x01\x03\x1a"), "1:30 3:46 26:44"},
        {"Ctrl+Space", std::string(1, '\0'), "0:3"},
        {"Ctrl+backslash", "\x1c", "28:43"},
        {"UTF-8 to CP437", "\xc3\xa9\xc3\x9f\xe2\x96\x91", "130:0 225:0 176:0"},
        {"no CP437 character: dropped", "\xe2\x82\xac" "a", "97:30"},
        {"invalid UTF-8 dropped", "\xff\xc3(a", "40:10 97:30"},
        {"control glyphs are not keys", "\xe2\x98\xba", ""},
    });
}

TEST(KeyDecoder, AltPrefix) {
    CheckTable({
        {"Alt+x Alt+X", "\033x\033X", "0:45 0:45"},
        {"Alt+q Alt+m", "\033q\033m", "0:16 0:50"},
        {"Alt+digits", "\0331\0339\0330", "0:120 0:128 0:129"},
        {"Alt+minus Alt+equals", "\033-\033=", "0:130 0:131"},
        {"Alt+Ctrl+letter is Alt", "\033\x01", "0:30"},
        {"Alt+F1 by prefix", "\033\033OP", "0:104"},
        {"Alt+punctuation has no code: Esc and the key", "\033;a", "27:1 59:39 97:30"},
        {"Alt+Enter has no code", "\033\r", "27:1 13:28"},
        {"Alt+Backspace has no code", "\033\x7f", "27:1 8:14"},
    });
}

// An Esc goes with the key after it only when that key can still follow:
// a second Esc that starts no sequence leaves the first one a key of its
// own, so a long run of Escs decodes as it comes instead of piling up.
TEST(KeyDecoder, EscBeforeAnotherEscIsItsOwnKey) {
    CheckTable({
        {"Esc then Alt+x", "\033\033x", "27:1 0:45"},
        {"three Escs, the last still held", "\033\033\033", "27:1"},
    });
    KeyDecoder d;
    const std::string flood(200000, '\033');
    for (std::size_t at = 0; at < flood.size(); at += 4096) d.Add(std::string_view(flood).substr(at, 4096));
    EXPECT_EQ(d.TakeDecoded().size(), flood.size() - 2);
    d.Timeout(50);
    EXPECT_EQ(Describe(d.TakeDecoded()), "27:1 27:1");
}

TEST(KeyDecoder, UnknownSequencesIgnoredWhole) {
    CheckTable({
        {"kitty CSI u", "\033[97;5ua", "97:30"},
        {"focus report", "\033[I\033[Ob", "98:48"},
        {"private parameters", "\033[?1;2c" "c", "99:46"},
        {"unknown SS3", "\033Oxq", "113:16"},
        {"keypad 5", "\033[E\033[G", ""},
    });
}

TEST(KeyDecoder, Mouse) {
    CheckTable({
        {"left press and release", "\033[<0;10;5M\033[<0;10;5m", "MpressL@10,5 MreleaseL@10,5"},
        {"xterm middle is PC middle", "\033[<1;1;1M", "MpressM@1,1"},
        {"xterm right is PC right", "\033[<2;80;25M", "MpressR@80,25"},
        {"motion without button", "\033[<35;40;12M", "Mmotion-@40,12"},
        {"drag", "\033[<32;3;4M", "MmotionL@3,4"},
        {"wheel", "\033[<64;5;5M\033[<65;5;6M", "Mwheelup-@5,5 Mwheeldown-@5,6"},
        {"modifiers ignored", "\033[<16;2;2M", "MpressL@2,2"},
        {"malformed report ignored", "\033[<0;5Mx", "120:45"},
        {"X10 encoding", "\033[M !!\033[M#!!", "MpressL@1,1 Mrelease-@1,1"},
    });
}

TEST(KeyDecoder, LoneEscWaitsFiftyMilliseconds) {
    KeyDecoder d;
    d.Add('\033');
    EXPECT_EQ(Describe(d.TakeDecoded()), "");
    EXPECT_EQ(d.MsUntilTimeout(), 50);
    d.Timeout(30);
    d.Timeout(19);
    EXPECT_EQ(Describe(d.TakeDecoded()), "") << "49 ms is not yet a lone Esc";
    EXPECT_EQ(d.MsUntilTimeout(), 1);
    d.Timeout(1);
    EXPECT_EQ(Describe(d.TakeDecoded()), "27:1");
    EXPECT_FALSE(d.HasPending());
    EXPECT_EQ(d.MsUntilTimeout(), -1);
}

TEST(KeyDecoder, TimerStartsOnlyWhenEscEndsTheBuffer) {
    KeyDecoder d;
    d.Timeout(200);  // idle time before the key counts for nothing
    d.Add("a\033");
    EXPECT_EQ(Describe(d.TakeDecoded()), "97:30");
    d.Timeout(49);
    d.Add('x');  // arrives in time: Alt+X
    d.Timeout(100);
    EXPECT_EQ(Describe(d.TakeDecoded()), "0:45");
}

TEST(KeyDecoder, BytesResetTheTimer) {
    KeyDecoder d;
    d.Add("\033[1;");
    d.Timeout(40);
    d.Add('5');
    d.Timeout(40);
    d.Add('A');
    EXPECT_EQ(Describe(d.TakeDecoded()), "0:141");
}

TEST(KeyDecoder, TimeoutResolvesIncompleteInput) {
    struct TimedCase {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const std::vector<TimedCase> cases = {
        {"two Escs", "\033\033", "27:1 27:1"},
        {"Alt+O", "\033O", "0:24"},
        {"Alt+[ has no code: Esc and [", "\033[", "27:1 91:26"},
        {"broken-off sequence dropped", "\033[15;", ""},
        {"broken-off UTF-8 dropped", "\xe2\x96", ""},
    };
    for (const auto& c : cases) {
        KeyDecoder d;
        d.Add(c.bytes);
        EXPECT_EQ(Describe(d.TakeDecoded()), "") << c.name << " waits";
        d.Timeout(50);
        EXPECT_EQ(Describe(d.TakeDecoded()), c.expected) << c.name;
        EXPECT_FALSE(d.HasPending()) << c.name;
        d.Add('a');
        EXPECT_EQ(Describe(d.TakeDecoded()), "97:30") << c.name << ": decoding goes on afterwards";
    }
}

// What a terminal sends, through the keyboard, to the toolkit's key codes:
// a sample across the terminals and the fold, including the keys that share
// a code and the keys the fold drops (each followed by 'x' to show it).
TEST(KeyDecoder, TerminalKeysReachTheKeyReaderFolded) {
    struct Folded {
        const char* name;
        std::string bytes;
        std::uint8_t code;
    };
    const std::vector<Folded> cases = {
        {"F1", "\033OP", 187},          {"F10", "\033[21~", 196},
        {"console F5", "\033[[E", 191},   {"rxvt Shift+F10", "\033[34~", 221},
        {"Ctrl+F1", "\033[1;5P", 222},    {"Alt+F10", "\033[21;3~", 241},
        {"F11", "\033[23~", 139},         {"F12", "\033[24~", 140},
        {"Shift+F11", "\033[23;2~", 141}, {"Shift+Tab", "\033[Z", 143},
        {"Ctrl+F11", "\033[23;5~", 143},  {"Alt+Q", "\033q", 144},
        {"Ctrl+F12", "\033[24;5~", 144},  {"Alt+W", "\033w", 145},
        {"Alt+F11", "\033[23;3~", 145},   {"Alt+E", "\033e", 146},
        {"Alt+F12", "\033[24;3~", 146},   {"Alt+A", "\033a", 158},
        {"Alt+L", "\033l", 166},          {"Alt+M", "\033m", 178},
        {"Home as VT220", "\033[1~", 199}, {"app-mode Up", "\033OA", 200},
        {"PgUp", "\033[5~", 201},         {"End as rxvt", "\033[8~", 207},
        {"PgDn", "\033[6~", 209},         {"Ins", "\033[2~", 210},
        {"Del", "\033[3~", 211},          {"Ctrl+Left", "\033[1;5D", 243},
        {"rxvt Ctrl+Right", "\033Oc", 244}, {"Ctrl+End", "\033[1;5F", 245},
        {"Ctrl+PgDn", "\033[6;5~", 246},  {"rxvt Ctrl+Home", "\033[7^", 247},
        {"Alt+1", "\0331", 248},          {"Alt+8", "\0338", 255},
        {"Alt+9", "\0339", 134},          {"Alt+0", "\0330", 135},
        {"Alt+minus", "\033-", 136},      {"Alt+equals", "\033=", 137},
        {"Ctrl+PgUp", "\033[5;5~", 138},  {"Backspace", "\x7f", 8},
        {"Enter", "\r", 13},              {"Esc", "\033", 27},
        {"Ctrl+A", "\x01", 1},            {"UTF-8 e acute", "\xc3\xa9", 130},
        {"Ctrl+Up dropped", "\033[1;5A" "x", 'x'},  {"Ctrl+Down dropped", "\033[1;5B" "x", 'x'},
        {"Ctrl+Ins dropped", "\033[2;5~" "x", 'x'}, {"Ctrl+Del dropped", "\033[3;5~" "x", 'x'},
        {"Alt+Up dropped", "\033[1;3A" "x", 'x'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::HeadlessBackend pc;
        tui::InitInput();
        KeyDecoder d;
        d.Add(c.bytes);
        d.Timeout(platform::terminal::EscapeTimeoutMs);
        for (const auto& item : d.TakeDecoded()) platform::PushKey(std::get<PcKey>(item));
        EXPECT_EQ(tui::GetKey(), c.code) << c.name;
    }
}

}  // namespace

namespace {

TEST(KeyDecoder, ALineFeedTypedLaterThanATelnetLineEndIsCtrlJ) {
    KeyDecoder d;
    d.Add('\r');
    EXPECT_TRUE(d.AwaitingLineEnd());
    d.Timeout(49);
    d.Add('\n');
    EXPECT_EQ(Describe(d.TakeDecoded()), "13:28") << "within the window: the rest of CR LF";
    d.Add('\r');
    d.Timeout(30);
    d.Timeout(20);
    EXPECT_FALSE(d.AwaitingLineEnd());
    d.Add('\n');
    EXPECT_EQ(Describe(d.TakeDecoded()), "13:28 10:36") << "after the window: Ctrl+J";
}

TEST(KeyDecoder, ASequenceThatNeverEndsIsDroppedNotHeld) {
    KeyDecoder d;
    std::string flood = "\033[";
    flood += std::string(platform::terminal::MaxHeldBytes + 10, '1');
    d.Add(flood);
    EXPECT_EQ(Describe(d.TakeDecoded()), "");
    // Its tail and final byte go the same way, then keys decode again.
    d.Add(std::string(platform::terminal::MaxHeldBytes * 4, ';'));
    d.Add("~a\033[A");
    EXPECT_EQ(Describe(d.TakeDecoded()), "97:30 0:72");
    // A long sequence that ends within the limit goes whole: none of its
    // parameters leaks out as typed digits.
    KeyDecoder e;
    for (char c : "\033[" + std::string(200, '1') + "~a") e.Add(c);
    EXPECT_EQ(Describe(e.TakeDecoded()), "97:30");
    // An overlong sequence that stops coming is over once the wait passes.
    KeyDecoder f;
    f.Add(flood);
    f.Timeout(platform::terminal::EscapeTimeoutMs);
    EXPECT_FALSE(f.HasPending());
    f.Add("1a");
    EXPECT_EQ(Describe(f.TakeDecoded()), "49:2 97:30");
}

std::string DecodeInChunks(const std::string& bytes, std::size_t chunk) {
    KeyDecoder d;
    std::vector<DecodedInput> all;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        d.Add(std::string_view(bytes).substr(at, chunk));
        for (auto& item : d.TakeDecoded()) all.push_back(item);
    }
    d.Timeout(platform::terminal::EscapeTimeoutMs);
    for (auto& item : d.TakeDecoded()) all.push_back(item);
    return Describe(all);
}

// However a long sequence is split into reads, the same keys come out.
TEST(KeyDecoder, LongSequencesDecodeAlikeWholeOrInChunks) {
    const std::string digits(300, '1');
    const std::vector<Case> cases = {
        {"ended by its final byte", "\033[" + digits + "~a", "97:30"},
        {"broken off by a parameter after an intermediate", "\033[" + digits + " 1xa", "49:2 120:45 97:30"},
        {"broken off by a control byte", "\033[" + digits + "\rb", "13:28 98:48"},
        {"a mouse report of that length", "\033[<" + digits + ";1;1Mc", "99:46"},
        {"after Esc Esc", "\033\033[" + digits + "~d", "100:32"},
    };
    for (const auto& c : cases) {
        KeyDecoder whole;
        whole.Add(c.bytes);
        whole.Timeout(platform::terminal::EscapeTimeoutMs);
        EXPECT_EQ(Describe(whole.TakeDecoded()), c.expected) << c.name << " (whole)";
        for (std::size_t chunk : {1, 16, 255, 256, 257})
            EXPECT_EQ(DecodeInChunks(c.bytes, chunk), c.expected) << c.name << " in chunks of " << chunk;
    }
}

// Esc typed, then a function key 40 ms later (two packets from SyncTERM, or
// a quick hand): both keys, not one Alt+F3 that nothing acts on. Sent in
// one burst, as rxvt sends Alt+F3, it stays Alt+F3 on a local terminal.
TEST(KeyDecoder, EscThenAFunctionKeyTypedApartIsBoth) {
    KeyDecoder typed;
    typed.Add('\033');
    typed.Timeout(40);
    typed.Add("\033[13~");
    EXPECT_EQ(Describe(typed.TakeDecoded()), "27:1 0:61");

    KeyDecoder typedArrow;
    typedArrow.Add("\033");
    typedArrow.Timeout(15);
    typedArrow.Add("\033[A");
    EXPECT_EQ(Describe(typedArrow.TakeDecoded()), "27:1 0:72");

    CheckTable({{"Alt+F3 sent at once", "\033\033[13~", "0:106"}, {"iTerm2 Alt+Up", "\033\033[A", "0:152"}});
    // A BBS terminal sends no Alt that way: over a link, even bytes that
    // arrive together are two keys.
    CheckTable({{"Esc F3 over a BBS link", "\033\033[13~", "27:1 0:61"}}, TerminalCharset::Cp437);
}

// On a network link the rest of a key may come a packet later: SyncTERM's
// PgDn split after its ESC is still PgDn within the link's wait.
TEST(KeyDecoder, TheSequenceWaitIsASetting) {
    KeyDecoder door(TerminalCharset::Cp437, platform::terminal::NetworkEscapeTimeoutMs);
    door.Add('\033');
    door.Timeout(80);
    door.Add("[U");
    EXPECT_EQ(Describe(door.TakeDecoded()), "0:81");
    door.Add('\033');
    door.Timeout(249);
    EXPECT_EQ(Describe(door.TakeDecoded()), "") << "249 ms is not yet a lone Esc";
    door.Timeout(1);
    EXPECT_EQ(Describe(door.TakeDecoded()), "27:1");

    KeyDecoder local;
    local.Add('\033');
    local.Timeout(80);
    local.Add("[U");
    EXPECT_EQ(Describe(local.TakeDecoded()), "27:1 91:26 85:22") << "a local terminal waits 50 ms";
}

// A link that cannot say its size is asked for the cursor's place in the
// far corner; the answer is a report only when one was asked for, and
// keys around it decode as ever.
TEST(KeyDecoder, CursorReportOnlyWhenAsked) {
    KeyDecoder asked(TerminalCharset::Cp437);
    asked.ExpectCursorReport();
    asked.Add("a\033[24;");
    asked.Add("80Rb\033[1;5R");
    EXPECT_EQ(Describe(asked.TakeDecoded()), "97:30 R24,80 98:48 0:96") << "one report, then Ctrl+F3 again";
    KeyDecoder unasked;
    unasked.Add("\033[1;5R\033[24;80R");
    EXPECT_EQ(Describe(unasked.TakeDecoded()), "0:96");
}

}  // namespace

// A terminal in a single-byte locale (ISO 8859-1 here) types é as one byte:
// the same key as the UTF-8 terminal's two; a byte the code page lacks
// (the pound's neighbour ¤, U+00A4) and a byte the set has no character
// for are no key at all.
TEST(KeyDecoder, TypedBytesOfASingleByteCharacterSet) {
    std::array<char32_t, 128> latin1{};
    for (int b = 0xA0; b < 0x100; ++b) latin1[b - 0x80] = static_cast<char32_t>(b);
    KeyDecoder d;
    d.SetSingleByteCharacters(latin1);
    d.Add(std::string("\xE9" "a\xA4\x85\xA3"));
    EXPECT_EQ(Describe(d.TakeDecoded()), DecodeWhole("\xC3\xA9" "a\xC2\xA3"));
}
