// Every translation shipped beside the program against the compiled-in English table: a
// text added to English without its translations, a lost placeholder or line break, or a
// toggle caption that splits differently fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "resources/player_string_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

namespace travik::resources {
namespace {

namespace fs = std::filesystem;

const fs::path kDataDir = TRAVIK_SHIPPED_DATA_DIR;

// Bitmap names are file names, not words: translations leave them to the English table so
// that a renamed bitmap can't go stale in one language.
bool NamesAFile(std::string_view english) {
    return english.starts_with("BMP\\");
}

// Texts that may read the same as in English: "R.E.T.R", and the captions "OK",
// "Port", "PORT", "IP" and "MAC"; the player's "?", "%1 s", "Format", the
// names of the two video formats and the digit group separator.
const std::set<std::uint32_t> kSameInEveryLanguage = {32781,
                                                      6304,
                                                      6309,
                                                      6320,
                                                      6321,
                                                      6322,
                                                      msg::kExportUnknown,
                                                      msg::kPlayerSeconds,
                                                      msg::kExportFormat,
                                                      msg::kExportMkv,
                                                      msg::kExportMp4,
                                                      msg::kPlayerDigitGroup};

// printf's conversions, and the player's numbered "%1".."%9".
std::vector<std::string> Placeholders(const std::string& text) {
    static const std::regex conversion(
        R"(%[-+ #0]*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGaAcspn%]|%[1-9])");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), conversion), end; it != end; ++it) {
        found.push_back(it->str());
    }
    return found;
}

// Split the way the program splits a toggle text into its captions.
std::size_t WordCount(const std::string& text) {
    std::istringstream in(text);
    std::size_t n = 0;
    for (std::string w; in >> w;) {
        ++n;
    }
    return n;
}

bool ValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80         ? 1
                                : (c >> 5) == 6  ? 2
                                : (c >> 4) == 14 ? 3
                                : (c >> 3) == 30 ? 4
                                                 : 0;
        if (len == 0 || i + len > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

std::vector<fs::path> ShippedTables() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kDataDir)) {
        if (entry.path().extension() == ".lng") {
            files.push_back(entry.path());
        }
    }
    return files;
}

TEST(ShippedTablesTest, EveryLanguageOfTheChoiceHasItsTable) {
    std::set<std::string> shipped;
    for (const auto& file : ShippedTables()) {
        shipped.insert(file.stem().string());
    }
    for (std::uint16_t id : {1028, 1041, 1042, 1031, 1036}) {
        EXPECT_TRUE(shipped.contains(LanguageFileBaseName(id))) << id;
    }
}

// The raw lines, so that a line the loader would skip or a number given twice shows up.
TEST(ShippedTablesTest, EveryLineIsOneNumberedTextAndNoNumberRepeats) {
    for (const auto& file : ShippedTables()) {
        std::ifstream in(file, std::ios::binary);
        std::map<std::string, int> seen;
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            const auto where = file.filename().string() + ":" + std::to_string(lineNo);
            EXPECT_TRUE(ValidUtf8(line)) << where;
            EXPECT_FALSE(line.ends_with('\r')) << where;
            const auto tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos) << where;
            const std::string number = line.substr(0, tab);
            EXPECT_TRUE(!number.empty() && number.find_first_not_of("0123456789") == number.npos)
                << where;
            EXPECT_EQ(line.find('\t', tab + 1), std::string::npos) << where;
            EXPECT_EQ(++seen[number], 1) << where << " repeats " << number;
        }
        EXPECT_GT(lineNo, 0) << file;
    }
}

TEST(ShippedTablesTest, SameNumbersPlaceholdersAndLineBreaksAsEnglish) {
    for (const auto& file : ShippedTables()) {
        SCOPED_TRACE(file.filename().string());
        const auto table = StringTable::LoadFile(file.string());
        ASSERT_TRUE(table.has_value());

        std::size_t expected = 0;
        for (const StringEntry& entry : EnglishStrings()) {
            const std::string english(entry.text);
            if (NamesAFile(english)) {
                EXPECT_FALSE(table->Contains(entry.id)) << entry.id;
                continue;
            }
            ++expected;
            if (!table->Contains(entry.id)) {
                ADD_FAILURE() << entry.id << " \"" << english << "\" is not translated";
                continue;
            }
            const std::string text = table->Get(entry.id);
            EXPECT_FALSE(text.empty()) << entry.id;
            EXPECT_EQ(Placeholders(text), Placeholders(english)) << entry.id << " " << text;
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
                      std::count(english.begin(), english.end(), '\n'))
                << entry.id << " " << text;
            if (!kSameInEveryLanguage.contains(entry.id)) {
                EXPECT_NE(text, english) << entry.id << " left in English";
            }
        }
        // Nothing beyond the English numbers: a number there is a typo.
        EXPECT_EQ(table->size(), expected);
    }
}

// The program splits these at white space into the captions of a two-state control; a
// blank inside a caption would shift them.
TEST(ShippedTablesTest, ToggleTextsKeepTheirTwoCaptions) {
    for (const auto& file : ShippedTables()) {
        const auto table = StringTable::LoadFile(file.string());
        ASSERT_TRUE(table.has_value()) << file;
        for (std::uint32_t id : {msg::kRecordWords, msg::kUpgradeWords, msg::kSearchWords}) {
            const std::string text = table->Get(id);
            EXPECT_EQ(WordCount(text), 2u) << file.filename() << " " << id << " " << text;
            EXPECT_EQ(text.find_first_of(" \t"), std::string::npos) << file.filename() << " " << id;
        }
    }
    for (std::uint32_t id : {msg::kRecordWords, msg::kUpgradeWords, msg::kSearchWords}) {
        EXPECT_EQ(WordCount(StringTable::English().Get(id)), 2u) << id;
    }
}

TEST(ShippedTablesTest, PlaceholderScanFindsConversionsInOrder) {
    const struct {
        const char* text;
        std::vector<std::string> found;
    } cases[] = {
        {"FR:%.2f fps ", {"%.2f"}},
        {"DR:%lu kbps %s %d%%", {"%lu", "%s", "%d", "%%"}},
        {"%d.%d.%d.%d", {"%d", "%d", "%d", "%d"}},
        {"no conversion", {}},
        {"%-5s|%08x|%*d", {"%-5s", "%08x", "%*d"}},
        {"Recorder %1 (%2) · %3 s", {"%1", "%2", "%3"}},
        {"%2 of %1", {"%2", "%1"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Placeholders(c.text), c.found) << c.text;
    }
}

}  // namespace
}  // namespace travik::resources
