/*
 * Checks the profile-file helpers against the Windows profile rules: how a number is taken from
 * text, how keys are found in sections regardless of case with blanks trimmed and quotes removed,
 * the 255-character limit on texts, and how writing a key edits the file. Each test builds its
 * file in a fresh TempDir with WriteFile and compares the result with ReadFile.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace travik::platform {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Only decimal digits at the very start count, so a sign, a hex prefix or a leading letter gives
// 0; 4294967296 is 2^32, which wraps to 0.
TEST(ProfileInt, DecimalDigitsFromTheStartElseZero) {
    struct Case {
        const char* text;
        std::uint32_t value;
    } cases[] = {
        {"123", 123},      {"0", 0},  {"42abc", 42}, {"abc", 0}, {"-5", 0},
        {"", 0},           {"+7", 0}, {"0x10", 0},   {"007", 7}, {"4294967295", 4294967295u},
        {"4294967296", 0},  // wraps as a 32-bit number
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProfileIntFromText(c.text), c.value) << c.text;
    }
}

TEST(Profile, ReadsWithWindowsRules) {
    TempDir dir;
    const auto path = dir.File("a.ini");
    // CRLF line ends, a comment line and a Port key that sits in another section.
    WriteFile(path,
              "; comment\r\n"
              "[Other]\r\n"
              "Port=1\r\n"
              "[QXC519s]\r\n"
              "  ServerPort = 8080  \r\n"
              "username=bob\r\n"
              "Quoted=\"a b\"\r\n"
              "Empty=\r\n"
              "Garbage=xyz\r\n");
    EXPECT_EQ(GetProfileInt(path, "QXC519s", "ServerPort", 80), 8080u);
    EXPECT_EQ(GetProfileInt(path, "qxc519S", "serverport", 80), 8080u);  // no case
    EXPECT_EQ(GetProfileInt(path, "QXC519s", "Missing", 80), 80u);
    // A key that is present gives 0 when its text has no leading digits, even when empty; the
    // default applies only to a missing key.
    EXPECT_EQ(GetProfileInt(path, "QXC519s", "Garbage", 80), 0u);
    EXPECT_EQ(GetProfileInt(path, "QXC519s", "Empty", 80), 0u);
    EXPECT_EQ(GetProfileInt(path, "QXC519s", "Port", 9), 9u);  // other section only
    EXPECT_EQ(GetProfileText(path, "QXC519s", "Username", "x"), "bob");
    // Matching quotes are removed, as the blanks around ServerPort and its value were trimmed.
    EXPECT_EQ(GetProfileText(path, "QXC519s", "Quoted", ""), "a b");
    EXPECT_EQ(GetProfileText(path, "QXC519s", "Empty", "d"), "");
    EXPECT_TRUE(ProfileHasKey(path, "QXC519s", "Empty"));
    EXPECT_FALSE(ProfileHasKey(path, "QXC519s", "Nothing"));
    // A file that does not exist gives the default.
    EXPECT_EQ(GetProfileText(dir.File("none.ini"), "S", "K", "def"), "def");
}

TEST(Profile, TextsAreCutAt255Characters) {
    TempDir dir;
    const auto path = dir.File("a.ini");
    const std::string longText(400, 'x');
    ASSERT_TRUE(WriteProfileText(path, "S", "K", longText));
    EXPECT_EQ(GetProfileText(path, "S", "K", ""), std::string(255, 'x'));
    // The default is cut to 255 characters as well.
    EXPECT_EQ(GetProfileText(path, "S", "Missing", longText).size(), 255u);
}

TEST(Profile, WritingAKeyKeepsEveryOtherLine) {
    TempDir dir;
    const auto path = dir.File("a.ini");
    WriteFile(path,
              "; keep me\n"
              "[A]\n"
              "x=1\n"
              "\n"
              "[B]\n"
              "y=2\n"
              "junk line\n"
              "z=3\n");
    // Section "b" and key "Y" match [B] and y regardless of case, and the line is rewritten in the
    // spelling given.
    ASSERT_TRUE(WriteProfileText(path, "b", "Y", "20"));   // replaced in place
    // The new key goes after the section's last key, before the blank line that precedes [B].
    ASSERT_TRUE(WriteProfileText(path, "A", "new", "n"));  // appended to its section
    ASSERT_TRUE(WriteProfileText(path, "C", "c", "3"));    // new section at the end
    EXPECT_EQ(ReadFile(path),
              "; keep me\n"
              "[A]\n"
              "x=1\n"
              "new=n\n"
              "\n"
              "[B]\n"
              "Y=20\n"
              "junk line\n"
              "z=3\n"
              "[C]\n"
              "c=3\n");
}

TEST(Profile, WriteIntoUnwritableFolderFails) {
    // The folder under /proc cannot be created, so the write reports failure.
    EXPECT_FALSE(WriteProfileText("/proc/travik-no-such/a.ini", "S", "K", "v"));
}

}  // namespace
}  // namespace travik::platform
