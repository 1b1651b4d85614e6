/*
 * Tests the control-file loader. The file lists devices under bracketed sections, and each command
 * line gives a length token followed by hex byte tokens, with %-placeholders marked in a bit mask.
 * Load runs LoadCtrlFile on text and collects each message number it reports, in order. The tests
 * cover section lookup, tokenising and line cutting, default and per-device parameters, the device
 * count, the end marker that decides success, and binding model numbers to entries. They also
 * cover the template text and its disk round trip, path and size failures, sanity under fuzzed
 * input, and the shipped data file.
 */
#include "remote/ctrl_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>


namespace travik::remote {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Loaded {
    bool ok = false;
    CtrlFile file;
    std::vector<std::uint32_t> messages;
};

Loaded Load(std::string_view text) {
    Loaded result;
    // A span over the view's characters, so the text needs no terminating zero.
    result.ok = LoadCtrlFile(std::span<const char>(text.data(), text.size()), result.file,
                             [&](std::uint32_t m) { result.messages.push_back(m); });
    return result;
}

std::size_t CountOf(const std::vector<std::uint32_t>& messages, std::uint32_t number) {
    return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), number));
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// One device "PTZ" with the given body after its name.
std::string OneDevice(std::string_view body) {
    // The body must end in a newline so the end marker starts its own line.
    return "[DEVICE NUMBER]\n1\n[DEVICE NAME]\nPTZ\n" + std::string(body) + "[EOF]\nEND\n";
}

class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name give each run and each test its own directory. TearDown
        // removes it with everything inside.
        dir_ = std::filesystem::temp_directory_path() /
               ("travik_ctrl_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST(CtrlFileSections, IndexesFollowTheFileOrder) {
    // Lookups are exact and upper case: "[Power]" is not found, although the loader accepts it
    // because it upper-cases lines first.
    EXPECT_EQ(SectionIndex("[DEVICE NUMBER]"), 0);
    EXPECT_EQ(SectionIndex("[CH1]"), 2);
    EXPECT_EQ(SectionIndex("[JOYSTICK_LEFT]"), 56);
    EXPECT_EQ(SectionIndex("[DIGITAL_ZOOM]"), 66);
    EXPECT_EQ(SectionIndex("[DISPLAY]"), 70);
    EXPECT_EQ(SectionIndex("[Power]"), -1);
    EXPECT_EQ(SectionIndex("[CHANNEL]"), -1);
    // A key index is its section index minus 2. For example, [DIGITAL_ZOOM] is section 66 and key
    // 64. Sections that are not keys give -1.
    EXPECT_EQ(KeyIndexOf("[CH16]"), 15);
    EXPECT_EQ(KeyIndexOf("[PLAY]"), 53);
    EXPECT_EQ(KeyIndexOf("[ZOOM_OUT_MAX]"), 63);
    EXPECT_EQ(KeyIndexOf("[PARAMETER]"), -1);
    EXPECT_EQ(KeyIndexOf("[DEVICE NAME]"), -1);
}

TEST(CtrlFileLoad, PowerLineInAnyCaseAndWithTabsOrCarriageReturns) {
    // The lines use spaces, lower case, tabs with CRLF endings, and no separators at all.
    const std::string_view lines[] = {
        "[POWER]\n0x05    0xFF    0xC0    0x%d    0x57    0x7F\n",
        "[power]\n0x05    0xff    0xc0    0x%d    0x57    0x7f\n",
        "[Power]\r\n0x05\t0xFF\t0xC0\t0x%d\t0x57\t0x7F\r\n",
        "[POWER]\n0x050xFF0xC00x%d0x570x7F\n",
    };
    for (std::string_view body : lines) {
        SCOPED_TRACE(std::string(body));
        const Loaded r = Load(OneDevice(body));
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.messages.empty());
        ASSERT_EQ(r.file.entries.size(), 1u);
        const CommandRecord& power = r.file.entries[0].power;
        // The first token 0x05 is the length and is not stored. The %d placeholder is the third
        // byte, so bit 2 is set. Upper-cased to %D, it reads as 0x0D because '%' counts as zero.
        EXPECT_EQ(power.length, 5);
        EXPECT_EQ(power.placeholderMask, 1u << 2);
        EXPECT_EQ(power.bytes, (Bytes{0xFF, 0xC0, 0x0D, 0x57, 0x7F}));
    }
}

TEST(CtrlFileLoad, LowerCaseNamesAreUpperCased) {
    const Loaded r = Load("[device number]\n1\n[device name]\nptz slave\n[eof]\nend\n");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.file.entries.size(), 1u);
    EXPECT_EQ(r.file.entries[0].name, "PTZ SLAVE");
}

TEST(CtrlFileLoad, KeySectionsFillTheirKeyIndex) {
    // [DIGITAL_ZOOM] is length 2 with a %1 first byte, which reads as 0x01 and sets bit 0.
    const Loaded r =
        Load(OneDevice("[CH1]\n0x05 0xFF 0xC0 0x%d 0x31 0x7F\n"
                       "[DIGITAL_ZOOM]\n0x02 0x%1 0x5A\n"
                       "[PLAY]\n0x01 0x50\n"));
    ASSERT_TRUE(r.ok);
    const DeviceEntry& e = r.file.entries[0];
    EXPECT_EQ(e.keys[0].bytes, (Bytes{0xFF, 0xC0, 0x0D, 0x31, 0x7F}));
    EXPECT_EQ(e.keys[64].bytes, (Bytes{0x01, 0x5A}));
    EXPECT_EQ(e.keys[64].placeholderMask, 1u);
    EXPECT_EQ(e.keys[53].bytes, (Bytes{0x50}));
    // A key the file never names keeps length 0.
    EXPECT_EQ(e.keys[52].length, 0);
}

TEST(CtrlFileLoad, PlaceholderBitsWrapAfter32Bytes) {
    // Every "X" starts a byte, so a bare "X" is a zero byte: 34 bytes fit a line.
    const std::string line = "0X22" + std::string(33, 'X') + "X%D";
    ASSERT_LE(line.size(), kMaxLineChars);
    const Loaded r = Load(OneDevice("[POWER]\n" + line + "\n"));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    const CommandRecord& power = r.file.entries[0].power;
    ASSERT_EQ(power.length, 0x22);
    EXPECT_EQ(power.placeholderMask, 1u << 1);  // byte 33 lands on bit 1
    EXPECT_EQ(power.bytes[33], 0x0D);
    EXPECT_EQ(power.bytes[32], 0x00);
}

TEST(CtrlFileLoad, LongLinesAreCutAt79Characters) {
    const std::string name(100, 'N');
    // Eighteen 5-character tokens: the cut leaves the length and 15 bytes.
    std::string command = "0x11";
    for (int i = 0; i < 17; ++i) {
        command += " 0x2" + std::to_string(i % 10);
    }
    // The name is cut to 79 characters. The command is 89 characters long, and the cut keeps
    // "0x11" plus 15 five-character tokens (4 + 75 = 79). Bytes 0 to 14 are 0x20 to 0x24, 0x25 is
    // lost, and bytes 15 and 16 stay zero. Length 17 with 15 bytes given draws the missing-command
    // message.
    const Loaded r = Load("[DEVICE NUMBER]\n1\n[DEVICE NAME]\n" + name + "\n[POWER]\n" + command +
                          "\n[EOF]\nEND\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.messages, (std::vector<std::uint32_t>{kMsgServerCommandMissing}));
    EXPECT_EQ(r.file.entries[0].name, std::string(79, 'N'));
    const CommandRecord& power = r.file.entries[0].power;
    ASSERT_EQ(power.length, 0x11);
    EXPECT_EQ(power.bytes[14], 0x24);
    EXPECT_EQ(power.bytes[15], 0x00);
    EXPECT_EQ(power.bytes[16], 0x00);
}

TEST(CtrlFileLoad, ShortLinesKeepMissingBytesZeroAndSay4051) {
    struct Case {
        std::string_view line;
        std::uint8_t length;
        Bytes firstBytes;
    };
    const Case cases[] = {
        // "0x5" and a blank reads as 0x50: eighty bytes announced, five given.
        {"0x5 0xFF 0xC0 0x%d 0x57 0x7F", 0x50, {0xFF, 0xC0, 0x0D, 0x57, 0x7F, 0x00}},
        {"0x04 0x11 0x22", 4, {0x11, 0x22, 0x00, 0x00}},
        {"NO TOKENS HERE", 0, {}},
    };
    // In every case bytes is sized to the announced length and zero-filled past the given bytes. A
    // line with no tokens gets length 0 but still reports a missing command.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        const Loaded r = Load(OneDevice("[STOP]\n" + std::string(c.line) + "\n"));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.messages, (std::vector<std::uint32_t>{kMsgServerCommandMissing}));
        const CommandRecord& stop = r.file.entries[0].keys[KeyIndexOf("[STOP]")];
        EXPECT_EQ(stop.length, c.length);
        ASSERT_EQ(stop.bytes.size(), c.length);
        EXPECT_TRUE(std::equal(c.firstBytes.begin(), c.firstBytes.end(), stop.bytes.begin()));
        EXPECT_TRUE(std::all_of(stop.bytes.begin() + static_cast<long>(c.firstBytes.size()),
                                stop.bytes.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(CtrlFileLoad, HexDigitsOtherThanHexCountZero) {
    // A non-hex character counts as zero: 0xG1 reads as 0x01, 0x1G as 0x10, and %Z as 0x00 with
    // placeholder bit 2.
    const Loaded r = Load(OneDevice("[POWER]\n0x03 0xG1 0x1G 0x%Z\n"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.file.entries[0].power.bytes, (Bytes{0x01, 0x10, 0x00}));
    EXPECT_EQ(r.file.entries[0].power.placeholderMask, 1u << 2);
}

TEST(CtrlFileLoad, SectionNameAfterBlanksIsADataLine) {
    // With a leading blank, " [POWER]" is not a section. Before any section it draws one message,
    // and after [DEVICE NAME] it becomes the second device's name.
    const Loaded r = Load(
        " [POWER]\n"
        "[DEVICE NUMBER]\n2\n"
        "[DEVICE NAME]\nPTZ\n [POWER]\n"
        "[EOF]\nEND\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.messages, (std::vector<std::uint32_t>{kMsgCommandNotSupported}));
    ASSERT_EQ(r.file.entries.size(), 2u);
    EXPECT_EQ(r.file.entries[0].name, "PTZ");
    EXPECT_EQ(r.file.entries[1].name, " [POWER]");
}

TEST(CtrlFileLoad, LinesInNoSectionSay4084EachAndLoadingGoesOn) {
    // The stray lines draw three messages in all, and the device after them still loads.
    const Loaded r = Load(
        "orphan\n"
        "[NOT A SECTION]\n0x05 0xFF\n\n; comment\nanother\n"
        "[DEVICE NUMBER]\n1\n[DEVICE NAME]\nPTZ\n[EOF]\nEND\n");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.messages, (std::vector<std::uint32_t>(3, kMsgCommandNotSupported)));
    EXPECT_EQ(r.file.entries[0].name, "PTZ");
}

TEST(CtrlFileLoad, EndMarkerDecidesTheResult) {
    struct Case {
        std::string_view tail;
        bool ok;
    };
    // [EOF] must start its line and be followed later by a line that is exactly END in any case.
    // Other lines may come between, and a final newline is optional.
    const Case cases[] = {
        {"[EOF]\nEND\n", true},     {"[EOF]\nend", true},
        {"[eof]\r\nEnd\r\n", true}, {"", false},
        {"[EOF]\n", false},         {"[EOF]\nEND \n", false},
        {"[EOF]\nENDE\n", false},   {"END\n", false},
        {"[EOF]\n; END\n", false},  {"[EOF]\nX\nEND\n", true},
        {" [EOF]\nEND\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tail));
        const Loaded r = Load("[DEVICE NUMBER]\n1\n[DEVICE NAME]\nPTZ\n" + std::string(c.tail));
        EXPECT_EQ(r.ok, c.ok);
    }
}

TEST(CtrlFileLoad, LinesAfterTheEndMarkerAreNotRead) {
    // After the end marker, neither the [POWER] line nor the orphan line is applied or reported.
    const Loaded r = Load(OneDevice("") + "[POWER]\n0x01 0x57\norphan\n");
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.file.entries[0].power.length, 0);
}

TEST(CtrlFileLoad, ParameterAndDisplayValues) {
    // Parameters before any name become defaults for every entry. A device's own [PARAMETER]
    // overrides only its own value, so A has 0x01 at %9 while B keeps 0xA5. %A and %X set nothing,
    // so reserved[10] stays 0.
    const Loaded r = Load(
        "[DEVICE NUMBER]\n3\n"
        "[PARAMETER]\n%0 = 0x11\n%9 = 0xA5\n%A = 0x77\n%X = 0x33\n"  // before any name: defaults
        "[DEVICE NAME]\nA\n[PARAMETER]\n%9 = 0x01\n[DISPLAY]\n0x01\n"
        "[DEVICE NAME]\nB\n[DISPLAY]\n200\n"
        "[DEVICE NAME]\nC\n[DISPLAY]\n  -1\n"
        "[EOF]\nEND\n");
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    ASSERT_EQ(r.file.entries.size(), 3u);
    const auto& a = r.file.entries[0];
    const auto& b = r.file.entries[1];
    EXPECT_EQ(a.reserved[0], 0x11);
    EXPECT_EQ(a.reserved[9], 0x01);
    EXPECT_EQ(b.reserved[0], 0x11);
    EXPECT_EQ(b.reserved[9], 0xA5);
    EXPECT_EQ(b.reserved[10], 0);
    EXPECT_EQ(a.display, 0);  // decimal conversion stops at the "x"
    EXPECT_EQ(b.display, 200);
    // "  -1" is read as decimal and stored as 0xFF.
    EXPECT_EQ(r.file.entries[2].display, 0xFF);
}

TEST(CtrlFileLoad, DefaultsAnnouncedBeforeTheDeviceNumberStillApply) {
    // Defaults given before the count still reach entries that were never named.
    const Loaded r = Load("[PARAMETER]\n%2 = 0x42\n[DEVICE NUMBER]\n2\n[EOF]\nEND\n");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.file.entries.size(), 2u);
    EXPECT_EQ(r.file.entries[1].reserved[2], 0x42);
}

TEST(CtrlFileLoad, DeviceLinesWithoutAnEntryAreIgnored) {
    // The count creates the entries, and lines apply only after a name that received an entry.
    // EARLY came before any entry, so its %1 is dropped rather than taken as a default. SURPLUS
    // and LATE get no entry, so their lines go nowhere.
    const Loaded r = Load(
        "[DEVICE NAME]\nEARLY\n[PARAMETER]\n%1 = 0x66\n"  // no entries yet
        "[DEVICE NUMBER]\n1\n"
        "[POWER]\n0x01 0x57\n[DISPLAY]\n9\n"  // before the first counted name
        "[DEVICE NAME]\nFIRST\n[POWER]\n0x01 0x11\n"
        "[DEVICE NAME]\nSURPLUS\n[POWER]\n0x01 0x22\n[PLAY]\n0x01 0x50\n"
        "[PARAMETER]\n%0 = 0x99\n[DISPLAY]\n7\n"
        "[DEVICE NUMBER]\n5\n"  // a second count changes nothing
        "[DEVICE NAME]\nLATE\n"
        "[EOF]\nEND\n");
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    ASSERT_EQ(r.file.entries.size(), 1u);
    const DeviceEntry& e = r.file.entries[0];
    EXPECT_EQ(e.name, "FIRST");
    EXPECT_EQ(e.power.bytes, (Bytes{0x11}));
    EXPECT_EQ(e.keys[KeyIndexOf("[PLAY]")].length, 0);
    EXPECT_EQ(e.reserved[0], 0);
    EXPECT_EQ(e.reserved[1], 0);
    EXPECT_EQ(e.display, 0);
}

TEST(CtrlFileLoad, DeviceNumberIsBounded) {
    struct Case {
        std::string_view value;
        std::size_t entries;
    };
    // The count takes leading blanks and '+', reads non-numbers as 0, and is clamped to 0 to 256,
    // with overflowing values saturating.
    const Case cases[] = {
        {"3", 3},
        {"  +4", 4},
        {"0", 0},
        {"-7", 0},
        {"abc", 0},
        {"256", 256},
        {"257", 256},
        {"99999999999999999999999999", 256},
        {"-99999999999999999999999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value));
        const Loaded r = Load("[DEVICE NUMBER]\n" + std::string(c.value) + "\n[EOF]\nEND\n");
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.file.entries.size(), c.entries);
    }
}

TEST(CtrlFileLoad, LoadingStartsFromAnEmptyTable) {
    Loaded r = Load(OneDevice(""));
    ASSERT_EQ(r.file.entries.size(), 1u);
    const std::string_view empty = "[EOF]\nEND\n";
    // Loading into a filled CtrlFile replaces its table, so text without a count leaves it empty.
    EXPECT_TRUE(LoadCtrlFile(std::span<const char>(empty.data(), empty.size()), r.file,
                             [](std::uint32_t) {}));
    EXPECT_TRUE(r.file.entries.empty());
}

TEST(CtrlFileBind, FirstEntryOfAnExactNameWins) {
    // Binding picks the first entry whose upper-cased name equals a model name exactly. "PTZ "
    // does not match, and of the two "PTZ" entries index 2 wins over 3.
    const Loaded r = Load(
        "[DEVICE NUMBER]\n5\n"
        "[DEVICE NAME]\nPTZ \n"           // trailing blank: no match
        "[DEVICE NAME]\n4ch mepg2 dvr\n"  // upper-cased: matches model 9
        "[DEVICE NAME]\nPTZ\n"
        "[DEVICE NAME]\nPTZ\n"
        "[DEVICE NAME]\n615R\n"
        "[EOF]\nEND\n");
    ASSERT_TRUE(r.ok);
    const ModelBinding binding = BindDeviceModels(r.file);
    ModelBinding expected{};
    expected.fill(-1);
    expected[8] = 2;
    expected[9] = 1;
    expected[16] = 4;
    EXPECT_EQ(binding, expected);
}

TEST(CtrlFileBind, ModelNamesAndNumbers) {
    // Exact and case-sensitive: "4CH MEPG2 DVR" matches as spelled, while "4CH MPEG2 DVR" and
    // "camera" give -1.
    EXPECT_EQ(ModelNumberByName("CAMERA"), 0);
    EXPECT_EQ(ModelNumberByName("4CH MEPG2 DVR"), 9);
    EXPECT_EQ(ModelNumberByName("4CH NETWORK MEPG2 DVR"), 15);
    EXPECT_EQ(ModelNumberByName("615R"), 16);
    EXPECT_EQ(ModelNumberByName("PTZ SLAVE BASIC"), 17);
    EXPECT_EQ(ModelNumberByName("4CH MPEG2 DVR"), -1);
    EXPECT_EQ(ModelNumberByName("camera"), -1);
    CtrlFile none;
    // An empty file binds no model.
    for (int entry : BindDeviceModels(none)) {
        EXPECT_EQ(entry, -1);
    }
}

TEST(CtrlFileTemplate, TextLineByLine) {
    const std::string text = CtrlFileTemplateText();
    // LF endings only, ending in "End\n", in exactly 167 lines.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 4), "End\n");
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 167u);
    EXPECT_EQ(lines[0], ";=====================================================================");
    EXPECT_EQ(lines[10], ";=  '%d'      :     it is reserved for Kor_Vex to choose Device ID.");
    EXPECT_EQ(lines[13], ";=  '%0~%9'   :     Reserve value (only support 10 item).");
    EXPECT_EQ(lines[16], "");
    EXPECT_EQ(lines[17], "[Device Number]");
    EXPECT_EQ(lines[18], "1");
    EXPECT_EQ(lines[21], "%0 = 0x11");
    EXPECT_EQ(lines[24], ";;;;    Device 1    ;;;;");
    EXPECT_EQ(lines[28], "4CH DVR");
    EXPECT_EQ(lines[31], "0x05    0xFF    0xC0    0x%d    0x57    0x7F");
    EXPECT_EQ(lines[33], ";Channel Panel : MAX = 18");
    EXPECT_EQ(lines[34], "[Channel]");
    EXPECT_EQ(lines[35], "0x05    0xFF    0xC0    0x%d    0x31    0x7F");
    EXPECT_EQ(lines[38], "0x05    0xFF    0xC0    0x%d    0x34    0x7F");
    EXPECT_EQ(lines[39], "0x00    0xFF    0xC0    0x%d    0x00    0x7F");
    EXPECT_EQ(lines[50], "0x00    0xFF    0xC0    0x%d    0x00    0x7F");
    EXPECT_EQ(lines[51], "0x05    0xFF    0xC0    0x%d    0x70    0x7F");
    EXPECT_EQ(lines[52], "0x05    0xFF    0xC0    0x%d    0x51    0x7F");
    EXPECT_EQ(lines[53], "");
    EXPECT_EQ(lines[54], ";View Panel : MAX = 18");
    EXPECT_EQ(lines[55], "[4CUT]");
    EXPECT_EQ(lines[56], "0x00    0xFF    0xC0    0x%d    0x00    0x7F");
    EXPECT_EQ(lines[64], "[PIP]");
    EXPECT_EQ(lines[65], "0x05    0xFF    0xC0    0x%d    0x70    0x7F");
    EXPECT_EQ(lines[66], "");
    EXPECT_EQ(lines[67], "[POP]");
    EXPECT_EQ(lines[68], "0x05    0xFF    0xC0    0x%d    0x5A    0x7F");
    EXPECT_EQ(lines[109], ";Control Panel : MAX = 17");
    EXPECT_EQ(lines[110], "[ZOOM]");
    EXPECT_EQ(lines[122], "[ENTER]");
    EXPECT_EQ(lines[123], "0x05    0xFF    0xC0    0x%d    0x0D    0x7F");
    EXPECT_EQ(lines[158], "[JOYSTICK_RIGHT]");
    EXPECT_EQ(lines[159], "0x05    0xFF    0xC0    0x%d    0x52    0x7F");
    EXPECT_EQ(lines[160], "");
    EXPECT_EQ(lines[161], "; Device Setting");
    EXPECT_EQ(lines[162], "[DISPLAY]");
    EXPECT_EQ(lines[163], "0x01");
    EXPECT_EQ(lines[164], "");
    EXPECT_EQ(lines[165], "[EOF]");
    EXPECT_EQ(lines[166], "End");
}

TEST(CtrlFileTemplate, SectionOrder) {
    const std::vector<std::string> expected = {
        "[Device Number]", "[Parameter]",     "[Device Name]",   "[Power]",
        "[Channel]",       "[4CUT]",          "[9CUT]",          "[16CUT]",
        "[PIP]",           "[POP]",           "[71013]",         "[AUTO]",
        "[ESC]",           "[VCR]",           "[LIVE]",          "[QUAD]",
        "[FREEZE]",        "[ZOOM_IN]",       "[ZOOM_OUT]",      "[FOCUS_IN]",
        "[FOCUS_OUT]",     "[PLUSE]",         "[MINUS]",         "[ZOOM]",
        "[SELECT]",        "[LOCK]",          "[SEARCH]",        "[ENTER]",
        "[STOP]",          "[RECORD]",        "[REW]",           "[FAST]",
        "[PAUSE]",         "[SLOW]",          "[PLAY]",          "[JOYSTICK_LEFT]",
        "[JOYSTICK_UP]",   "[JOYSTICK_MENU]", "[JOYSTICK_DOWN]", "[JOYSTICK_RIGHT]",
        "[DISPLAY]",       "[EOF]",
    };
    std::vector<std::string> headers;
    // Keeps header lines as written, in mixed case. [Channel] stands where the loader expects the
    // [CH1] to [CH18] sections.
    for (const std::string& line : SplitLines(CtrlFileTemplateText())) {
        if (!line.empty() && line.front() == '[') {
            headers.push_back(line);
        }
    }
    EXPECT_EQ(headers, expected);
}

TEST(CtrlFileTemplate, LoadsWith4084ForEachChannelLine) {
    // [Channel] is no section, so each of its 18 lines draws a message and no CH key is filled.
    // "4CH DVR" is no model name, so nothing binds. Display "0x01" reads as decimal 0.
    const Loaded r = Load(CtrlFileTemplateText());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.messages, (std::vector<std::uint32_t>(18, kMsgCommandNotSupported)));
    ASSERT_EQ(r.file.entries.size(), 1u);
    const DeviceEntry& e = r.file.entries[0];
    EXPECT_EQ(e.name, "4CH DVR");
    EXPECT_EQ(e.reserved[0], 0x11);
    EXPECT_EQ(e.display, 0);
    EXPECT_EQ(e.power.bytes, (Bytes{0xFF, 0xC0, 0x0D, 0x57, 0x7F}));
    EXPECT_EQ(e.keys[KeyIndexOf("[JOYSTICK_MENU]")].bytes, (Bytes{0xFF, 0xC0, 0x0D, 0x4D, 0x7F}));
    EXPECT_EQ(e.keys[KeyIndexOf("[4CUT]")].length, 0);
    EXPECT_EQ(e.keys[KeyIndexOf("[CH1]")].length, 0);  // the [Channel] lines went nowhere
    for (int entry : BindDeviceModels(r.file)) {
        EXPECT_EQ(entry, -1);
    }
}

using CtrlFileDisk = TempDir;

TEST_F(CtrlFileDisk, TemplateWrittenAndReadBack) {
    const std::string path = (dir_ / "CtrlFile.ini").string();
    std::vector<std::uint32_t> messages;
    const auto show = [&](std::uint32_t m) { messages.push_back(m); };
    // The written file must match the template byte for byte. Reading it back gives the same
    // single entry and 18 messages as loading the text directly.
    ASSERT_TRUE(WriteCtrlFileTemplate(path, show));
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, CtrlFileTemplateText());

    CtrlFile file;
    EXPECT_TRUE(LoadCtrlFileFromPath(path, file, show));
    EXPECT_EQ(file.entries.size(), 1u);
    EXPECT_EQ(messages.size(), 18u);
}

TEST_F(CtrlFileDisk, UnreadableOrUnwritablePathsSayTheirMessage) {
    std::vector<std::uint32_t> messages;
    const auto show = [&](std::uint32_t m) { messages.push_back(m); };
    CtrlFile file;
    EXPECT_FALSE(LoadCtrlFileFromPath((dir_ / "missing.ini").string(), file, show));
    EXPECT_FALSE(LoadCtrlFileFromPath(dir_.string(), file, show));
    EXPECT_FALSE(WriteCtrlFileTemplate((dir_ / "no" / "such" / "dir.ini").string(), show));
    // A missing file and a directory each draw the open-failed message, and a path under missing
    // directories draws the create-failed message, one message per call.
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{kMsgCtrlFileOpenFailed, kMsgCtrlFileOpenFailed,
                                                    kMsgCtrlFileCreateFailed}));
}

TEST_F(CtrlFileDisk, OversizedFileIsRefusedUnparsed) {
    const std::string path = (dir_ / "big.ini").string();
    {
        std::ofstream out(path, std::ios::binary);
        const std::string line = "orphan line\n";
        // Stops only once written exceeds kMaxCtrlFileBytes, so the file is just over the limit.
        for (std::size_t written = 0; written <= kMaxCtrlFileBytes; written += line.size()) {
            out << line;
        }
    }
    std::vector<std::uint32_t> messages;
    CtrlFile file;
    EXPECT_FALSE(LoadCtrlFileFromPath(path, file, [&](std::uint32_t m) { messages.push_back(m); }));
    // Refused with the open-failed message alone; none of its orphan lines is parsed or reported.
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{kMsgCtrlFileOpenFailed}));
}

// Hostile input: every record stays consistent and the table bounded.
void ExpectSane(const Loaded& r) {
    ASSERT_LE(r.file.entries.size(), kMaxDeviceEntries);
    for (const DeviceEntry& e : r.file.entries) {
        ASSERT_LE(e.name.size(), kMaxLineChars);
        ASSERT_EQ(e.power.bytes.size(), e.power.length);
        for (const CommandRecord& k : e.keys) {
            ASSERT_EQ(k.bytes.size(), k.length);
        }
    }
    for (std::uint32_t m : r.messages) {
        ASSERT_TRUE(m == kMsgCommandNotSupported || m == kMsgServerCommandMissing) << m;
    }
}

TEST(CtrlFileFuzz, RandomBytesAndTokenSoup) {
    // A fixed seed, so any failing round can be reproduced.
    std::mt19937 rng(20240611);
    const std::vector<std::string> tokens = {"[DEVICE NUMBER]",
                                             "[DEVICE NAME]",
                                             "[POWER]",
                                             "[PARAMETER]",
                                             "[DISPLAY]",
                                             "[EOF]",
                                             "[PLAY]",
                                             "[ALARM]",
                                             "END",
                                             "0X",
                                             "0x%d",
                                             "0xFF",
                                             "%",
                                             "%9",
                                             "X",
                                             "4000000000",
                                             "-1",
                                             "  ",
                                             "\t",
                                             "\r",
                                             ";",
                                             "\n",
                                             "\n",
                                             "\n",
                                             "PTZ",
                                             "0x5 "};
    for (int round = 0; round < 400; ++round) {
        std::string data;
        const std::size_t size = rng() % 4096;
        // Even rounds are raw random bytes and odd rounds are strings of tokens, each up to 4095
        // bytes.
        if (round % 2 == 0) {
            for (std::size_t i = 0; i < size; ++i) {
                data.push_back(static_cast<char>(rng() & 0xFF));
            }
        } else {
            while (data.size() < size) {
                data += tokens[rng() % tokens.size()];
            }
        }
        SCOPED_TRACE(round);
        ExpectSane(Load(data));
    }
}

TEST(CtrlFileFuzz, HugeLineCountsAndAbsurdCounts) {
    std::string many = "[DEVICE NUMBER]\n4294967296000\n";
    for (int i = 0; i < 300; ++i) {
        // 0xFF announces 255 bytes and gives none. Only the first kMaxDeviceEntries names receive
        // entries, so exactly that many missing-command messages appear and the surplus stays
        // silent.
        many += "[DEVICE NAME]\nD\n[POWER]\n0xFF\n";  // 255 bytes announced, none given
    }
    many.append(200000, '\n');
    many += "[EOF]\nEND";
    const Loaded r = Load(many);
    EXPECT_TRUE(r.ok);
    ExpectSane(r);
    EXPECT_EQ(r.file.entries.size(), kMaxDeviceEntries);
    EXPECT_EQ(CountOf(r.messages, kMsgServerCommandMissing), kMaxDeviceEntries);

    // One 100000-character line draws exactly one message, and the NUL tail draws none. There is
    // no end marker, so loading fails.
    const Loaded orphans = Load(std::string(100000, 'x') + "\n" + std::string(50000, '\0'));
    EXPECT_FALSE(orphans.ok);
    EXPECT_EQ(orphans.messages, (std::vector<std::uint32_t>{kMsgCommandNotSupported}));
}

TEST(CtrlFileShipped, LoadsCleanlyAndBindsEveryModel) {
    std::vector<std::uint32_t> messages;
    CtrlFile file;
    ASSERT_TRUE(LoadCtrlFileFromPath(TRAVIK_SHIPPED_DATA_DIR "/CtrlFile.ini", file,
                                     [&](std::uint32_t m) { messages.push_back(m); }));
    EXPECT_TRUE(messages.empty());
    // The shipped file loads with no messages, 18 entries and every model bound. Every key it
    // defines is 5 bytes with the placeholder at byte 2 and fixed bytes at 0, 2 and 4.
    ASSERT_EQ(file.entries.size(), 18u);
    const ModelBinding binding = BindDeviceModels(file);
    for (std::size_t m = 0; m < kDeviceModelCount; ++m) {
        ASSERT_GE(binding[m], 0) << kDeviceModelNames[m];
        const DeviceEntry& e = file.entries[static_cast<std::size_t>(binding[m])];
        EXPECT_EQ(e.power.bytes, (Bytes{0xFF, 0xC0, 0x0D, 0x57, 0x7F}));
        // [ALARM] only where the R.E.T.R button sends it.
        EXPECT_EQ(e.keys[kKeyAlarm].length != 0, m == 9 || m == 15) << kDeviceModelNames[m];
        for (const CommandRecord& key : e.keys) {
            if (key.length != 0) {
                ASSERT_EQ(key.length, 5);
                EXPECT_EQ(key.placeholderMask, 1u << 2);
                EXPECT_EQ(key.bytes[0], 0xFF);
                EXPECT_EQ(key.bytes[2], 0x0D);
                EXPECT_EQ(key.bytes[4], 0x7F);
            }
        }
    }
    // Resolves a model to its bound entry, then a section to its key record.
    const auto key = [&](int model, std::string_view section) -> const CommandRecord& {
        return file.entries[static_cast<std::size_t>(binding[static_cast<std::size_t>(model)])]
            .keys[static_cast<std::size_t>(KeyIndexOf(section))];
    };
    // Byte 3 differs from key to key. Model 5 has [CH9] but no [CH10], and model 2 has no [CH5].
    // Model 0 defines no [PLAY].
    EXPECT_EQ(key(6, "[CH16]").bytes[3], 0x3F);
    EXPECT_EQ(key(5, "[CH9]").bytes[3], 0x39);
    EXPECT_EQ(key(5, "[CH10]").length, 0);
    EXPECT_EQ(key(2, "[CH5]").length, 0);
    EXPECT_EQ(key(2, "[PLAY]").bytes[3], 0x50);
    EXPECT_EQ(key(8, "[JOYSTICK_LEFT]").bytes[3], 0x4C);
    EXPECT_EQ(key(8, "[ZOOM_IN_MAX]").length, 5);
    EXPECT_EQ(key(0, "[PLAY]").length, 0);
}

}  // namespace
}  // namespace travik::remote
