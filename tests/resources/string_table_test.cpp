/*
 * Tests the string table: the built-in English texts, how a language file's "number, tab, text"
 * lines are parsed, and the fallback to English for numbers a file lacks or whose placeholders
 * differ from English. It also covers how a system language id picks a language file, and how the
 * current table is read by LoadString. TempDir makes a fresh temporary folder, writes the exact
 * bytes each test needs into it and removes it when it goes out of scope. The language-choice
 * tests read the shipped data folder.
 */
#include "resources/string_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "resources/string_ids.h"

namespace travik::resources {
namespace {

namespace fs = std::filesystem;

// Ends in a slash like TempDir::Dir, so either one can be passed to ChooseLanguage as the folder.
const std::string kResourceDir = std::string(TRAVIK_SHIPPED_DATA_DIR) + "/";

class TempDir {
  public:
    TempDir() {
        // mkdtemp rewrites the six trailing X characters in place. The buffer must be writable and
        // end in exactly that suffix; afterwards it holds the created path.
        std::string pattern = (fs::temp_directory_path() / "travik_strings_XXXXXX").string();
        // A null return means no folder was made, so the test stops before any file is written.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory");
        }
        path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // Binary mode writes the bytes with no newline translation, so CR, BOM and missing final line
    // breaks reach the parser as given. The temporary stream is closed at the end of the
    // statement, before the path is returned.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string file = path_ + "/" + name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::string Dir() const { return path_ + "/"; }

  private:
    // Full path of the created folder, with no trailing slash.
    std::string path_;
};

// Texts are compared exactly, including their spelling, spacing and embedded line breaks. The
// entry at kLoginButtonBitmapsFirst + 1 is a file path whose backslash is a literal character.
TEST(EnglishStringsTest, QuotedTextsByteForByte) {
    const struct {
        std::uint32_t id;
        const char* text;
    } cases[] = {
        {msg::kLoginError, "Login error !!"},
        {msg::kServerNotDetected, "Cann't detect server!!"},
        {msg::kPortOutOfRangeTryAgain, "Port number can't be out of range 1 ~ 65535,try again"},
        {msg::kWritingFlash,
         "Overwrite flash right now.It will take 3 ~ 6 minutes.\nDon't plug off power,system "
         "will reboot automaticlly"},
        {msg::kStartPlayerFailed, "Execuate player program is failed"},
        {msg::kSearchWords, "Search\nStop_Search"},
        {msg::kConnecting, "Connecting"},
        {msg::kQualityMiddle, "MIDDLE"},
        {msg::kUpgradeWords, "Upgrade_Firmware\nCancel"},
        {msg::kLoginButtonBitmapsFirst + 1, "BMP\\login_ok_over.bmp"},
        {msg::kTipPlayLastRecord, "Play last record file"},
    };
    for (const auto& c : cases) {
        // Streaming the id after the check names the failing number in the message.
        EXPECT_EQ(StringTable::English().Get(c.id), c.text) << c.id;
        EXPECT_TRUE(StringTable::English().Contains(c.id)) << c.id;
    }
    // Numbers with no English text, including 0 and the largest 32-bit value, read as an empty
    // string and are not contained.
    for (std::uint32_t unknown : {0u, 4007u, 4099u, 0xFFFFFFFFu}) {
        EXPECT_EQ(StringTable::English().Get(unknown), "") << unknown;
        EXPECT_FALSE(StringTable::English().Contains(unknown)) << unknown;
    }
}

TEST(LoadFileTest, ParsesGoodLinesAndSkipsMalformedOnes) {
    TempDir dir;
    // Rejected lines: 4041 (no tab), the empty number, 40a2, the sign, the leading blank and
    // 4294967296, one past the 32-bit range; the blank line is skipped too. Accepted lines: the
    // first one after the BOM with CRLF, 4294967295, the escapes, a second tab and a last line
    // with no line break.
    const std::string file = dir.Write("t.lng",
                                       "\xEF\xBB\xBF"
                                       "4040\tErreur d'identification !!\r\n"
                                       "4041 no tab\n"
                                       "\tempty number\n"
                                       "40a2\tletter in number\n"
                                       "-4043\tsign\n"
                                       " 4044\tleading blank\n"
                                       "4294967296\tone past 32 bits\n"
                                       "\n"
                                       "4294967295\tlargest\n"
                                       "4050\tA\\nB\\\\C\\tD\n"
                                       "4051\tback\\\\nslash\r\n"
                                       "4052\tfirst\ttab only\n"
                                       "3029\tConnexion");  // no final line break
    // A table is returned here because at least one line parsed; the malformed lines are dropped
    // without failing the load.
    const auto table = StringTable::LoadFile(file);
    ASSERT_TRUE(table.has_value());

    EXPECT_EQ(table->Get(4040), "Erreur d'identification !!");  // BOM and CR dropped
    EXPECT_EQ(table->Get(4294967295u), "largest");
    EXPECT_EQ(table->Get(4050), "A\nB\\C\tD");
    EXPECT_EQ(table->Get(4051), "back\\nslash");
    // Only the first tab ends the number; any later tab belongs to the text.
    EXPECT_EQ(table->Get(4052), "first\ttab only");
    EXPECT_EQ(table->Get(3029), "Connexion");
    // The six are 4040, 4294967295, 4050, 4051, 4052 and 3029.
    EXPECT_EQ(table->size(), 6u);
    // 0 is checked because 4294967296 cut to 32 bits would be 0.
    for (std::uint32_t skipped : {4041u, 4043u, 4044u, 0u}) {
        EXPECT_FALSE(table->Contains(skipped)) << skipped;
    }
}

// A missing file, an empty one, one holding only the BOM and one whose lines are all malformed
// give no table at all. The malformed lines are a non-number, a line with no tab and an empty
// number.
TEST(LoadFileTest, NothingUsableGivesNoTable) {
    TempDir dir;
    EXPECT_FALSE(StringTable::LoadFile(dir.Dir() + "missing.lng").has_value());
    EXPECT_FALSE(StringTable::LoadFile(dir.Write("empty.lng", "")).has_value());
    EXPECT_FALSE(StringTable::LoadFile(dir.Write("bom.lng", "\xEF\xBB\xBF")).has_value());
    EXPECT_FALSE(StringTable::LoadFile(dir.Write("bad.lng", "x\ty\n4040 z\r\n\t\n")).has_value());
}

// Get falls back to English for numbers the file lacks, but Contains reports only the file's own
// lines. A number neither side has gives an empty string.
TEST(LoadFileTest, MissingNumbersFallBackToEnglish) {
    TempDir dir;
    const auto table = StringTable::LoadFile(dir.Write("t.lng", "4040\tErreur\n"));
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->Get(4040), "Erreur");
    EXPECT_FALSE(table->Contains(msg::kDiskSpaceLow));
    EXPECT_EQ(table->Get(msg::kDiskSpaceLow), "The size of disk is not enough for record data");
    EXPECT_EQ(table->Get(4007), "");
}

// SamePlaceholders(translation, english) holds when both strings have the same printf conversions
// in the same order. Only then can the translation be passed the English text's arguments.
TEST(PlaceholderTest, SameConversionsInTheSameOrder) {
    struct Case {
        const char* translation;
        const char* english;
        bool same;
    };
    const Case cases[] = {
        {"Canal %d", "CH %d", true},
        {"%3d s", "%d sec", true},         // width may differ
        {"%i mn", "%d min", true},         // %i takes what %d takes
        {"100%% : %s", "Done: %s", true},  // "%%" prints a percent sign
        {"Aucune", "None", true},
        {"Canal %s", "CH %d", false},      // another conversion
        {"%d %d", "CH %d", false},         // one too many
        {"Canal", "CH %d", false},         // one too few
        {"%s et %d", "%d and %s", false},  // order
        {"%ld", "%d", false},              // another length
        {"50% de %d", "CH %d", false},     // a stray percent sign
        {"%*d", "%d", false},              // a star takes an argument
        {"CH %", "CH %d", false},          // cut short
        {"%n", "%d", false},               // never a conversion of ours
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SamePlaceholders(c.translation, c.english), c.same)
            << c.translation << " / " << c.english;
    }
}

// A translation used as a printf format must take the English text's
// arguments: a line that doesn't falls back to English, with one note on
// standard error for the file; numbers English lacks are kept as written.
TEST(LoadFileTest, ATranslationWithOtherPlaceholdersFallsBackToEnglish) {
    TempDir dir;
    // 6312 and 6313 differ from English in conversion or count, and 4040 uses %n, so all three
    // fall back. 6100 matches, and 98765 has no English text to compare with.
    const std::string file = dir.Write("t.lng",
                                       "6312\tL'enregistrement %s est endommagé.\n"
                                       "6100\tCanal %d\n"
                                       "6313\tCarnet %s %s\n"
                                       "4040\tErreur %n\n"
                                       "98765\tLecture %s de %d\n");
    // CaptureStderr collects what LoadFile prints so the note can be checked below.
    testing::internal::CaptureStderr();
    const auto table = StringTable::LoadFile(file);
    const std::string note = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->Get(6312),
              "Record %d of the address book is damaged. The file has been left as it is.");
    EXPECT_EQ(table->Get(6313), "The address book %s can't be opened.");
    EXPECT_EQ(table->Get(4040), "Login error !!");
    EXPECT_EQ(table->Get(6100), "Canal %d");
    EXPECT_EQ(table->Get(98765), "Lecture %s de %d");
    EXPECT_NE(note.find("3 text(s)"), std::string::npos) << note;
    EXPECT_NE(note.find("6312"), std::string::npos) << note;
    EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 1) << note;
}

// Several language ids share one base name. Ids with no translation file, such as 1033, give an
// empty string.
TEST(LanguageTest, FileBaseNameByLanguageId) {
    const struct {
        std::uint16_t id;
        const char* base;
    } cases[] = {
        {1028, "KorvexROC"}, {1041, "KorvexJPN"}, {1042, "KorvexKOR"}, {1031, "KorvexGER"},
        {2055, "KorvexGER"}, {3079, "KorvexGER"}, {4103, "KorvexGER"}, {5127, "KorvexGER"},
        {1036, "KorvexFRN"}, {2060, "KorvexFRN"}, {3084, "KorvexFRN"}, {4108, "KorvexFRN"},
        {5132, "KorvexFRN"}, {1033, ""},          {1049, ""},          {0, ""},
        {2052, ""},          {6153, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageFileBaseName(c.id), c.base) << c.id;
    }
}

// The system id 3084 maps to the French base name. languageId keeps 3084 as asked, and a text
// differing from English shows the file was actually read.
TEST(LanguageTest, CanadianFrenchLoadsTheFrenchFile) {
    const LanguageChoice choice = ChooseLanguage(3084, kResourceDir);
    EXPECT_TRUE(choice.translated);
    EXPECT_EQ(choice.languageId, 3084);
    EXPECT_TRUE(choice.table.Contains(msg::kLoginError));
    EXPECT_NE(choice.table.Get(msg::kLoginError), StringTable::English().Get(msg::kLoginError));
}

// With no base name, or no file in the folder, the choice is untranslated, reports 1033 and holds
// the English table.
TEST(LanguageTest, NoApplicableOrLoadableFileGivesEnglish) {
    TempDir emptyDir;
    const struct {
        std::uint16_t systemId;
        std::string dir;
    } cases[] = {
        {1049, kResourceDir},    // no file for Russian
        {1036, emptyDir.Dir()},  // French file missing
        {1031, emptyDir.Dir()},  // German file missing
    };
    for (const auto& c : cases) {
        const LanguageChoice choice = ChooseLanguage(c.systemId, c.dir);
        EXPECT_FALSE(choice.translated) << c.systemId;
        EXPECT_EQ(choice.languageId, 1033) << c.systemId;
        EXPECT_EQ(choice.table.Get(msg::kLoginError), "Login error !!") << c.systemId;
    }
}

// SetCurrent chooses the table LoadString reads, and numbers the table lacks still come from
// English. Resetting to English at the end keeps later tests in the same process from seeing the
// French text.
TEST(CurrentTableTest, LoadStringFollowsSetCurrent) {
    TempDir dir;
    auto table = StringTable::LoadFile(dir.Write("t.lng", "4040\tErreur\n"));
    ASSERT_TRUE(table.has_value());
    SetCurrent(*table);
    EXPECT_EQ(LoadString(msg::kLoginError), "Erreur");
    EXPECT_EQ(LoadString(msg::kDiskSpaceLow), "The size of disk is not enough for record data");

    SetCurrent(StringTable::English());
    EXPECT_EQ(LoadString(msg::kLoginError), "Login error !!");
}

}  // namespace
}  // namespace travik::resources
