// A language file beside the program ("KorvexFRN.lng" for a French system)
// through ChooseLanguage, as the start-up loads it: lines "number<TAB>text",
// malformed lines skipped, English where nothing valid is left, and no text
// that is filled in as a printf format with conversions unlike the English.
#include <string_view>

#include "fuzz_support.h"
#include "resources/string_table.h"

using namespace travik;

namespace {

constexpr std::uint16_t kFrench = 1036;

// Whether the line is one the table takes: digits (a 32-bit number), a tab.
bool ValidLine(std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos) {
        return false;
    }
    std::uint64_t value = 0;
    for (char c : line.substr(0, tab)) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFu) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = fuzz::ScratchDirectory();
    fuzz::WriteFileBytes(folder + "KorvexFRN.lng", data, size);
    const auto choice = resources::ChooseLanguage(kFrench, folder);

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    if (rest.starts_with("\xEF\xBB\xBF")) {
        rest.remove_prefix(3);  // a byte-order mark is not part of the first line
    }
    std::size_t lines = 0;
    bool anyValid = false;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        anyValid |= ValidLine(rest.substr(0, end));
        ++lines;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    FUZZ_CHECK(choice.translated == anyValid);
    FUZZ_CHECK(choice.languageId == (anyValid ? kFrench : 1033));
    if (choice.translated) {
        FUZZ_CHECK(choice.table.size() >= 1 && choice.table.size() <= lines);
        for (std::uint32_t id : {4001u, 4040u, 3029u, 0u}) {
            (void)choice.table.Get(id);
        }
    }
    // Whatever the file said, every known text takes the English arguments.
    for (const resources::StringEntry& entry : resources::EnglishStrings()) {
        FUZZ_CHECK(resources::SamePlaceholders(choice.table.Get(entry.id), entry.text));
    }
    return 0;
}
