// Numbered user-visible texts: the English table compiled in, translations loaded
// from "<base name>.lng" files beside the executable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace travik::resources {

struct StringEntry {
    std::uint32_t id;
    std::string_view text;
};

// The compiled-in English texts, sorted by id, ids unique.
std::span<const StringEntry> EnglishStrings();

class StringTable {
  public:
    // The compiled-in table.
    static const StringTable& English();

    // Reads a translation: UTF-8 lines "number<TAB>text", where "\n", "\\" and "\t" in the
    // text stand for a line break, a backslash and a tab. Malformed lines are skipped; a later
    // line for the same number replaces an earlier one. Returns std::nullopt when the file
    // can't be read, is larger than kMaxFileBytes or holds no valid line.
    // Texts are filled in with printf-style formats: a translation whose
    // placeholders differ from the English text's is replaced by the English
    // text (one note on standard error per file). Numbers the English table
    // lacks are taken as they are.
    static std::optional<StringTable> LoadFile(const std::string& path);

    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

    // The text for `id`; the English text when this table lacks it; "" when nobody has it.
    std::string Get(std::uint32_t id) const;
    bool Contains(std::uint32_t id) const;
    std::size_t size() const { return texts_.size(); }

  private:
    std::map<std::uint32_t, std::string> texts_;
};

// Whether `translation` has the same printf conversions as `english`, in the
// same order ("%%" aside; flags, width and precision may differ). A stray or
// malformed "%" in one only matches the same in the other.
bool SamePlaceholders(std::string_view translation, std::string_view english);

// Base name of the language file for a Windows language id, or "" when there is none.
std::string LanguageFileBaseName(std::uint16_t languageId);

struct LanguageChoice {
    StringTable table;
    std::uint16_t languageId;
    bool translated;
};

// Loads "<base name>.lng" from `moduleDirectory` for the system language; falls back to
// English and language id 1033 when no file applies or it can't be loaded.
LanguageChoice ChooseLanguage(std::uint16_t systemLanguageId, const std::string& moduleDirectory);

// The process-wide table: English until SetCurrent is called. A reference obtained from
// Current() stays valid after a later SetCurrent.
const StringTable& Current();
void SetCurrent(StringTable table);
std::string LoadString(std::uint32_t id);

}  // namespace travik::resources
