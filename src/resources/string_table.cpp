/*
 * Keeps numbered texts in three forms: a compiled-in English table, translation tables parsed from
 * tab-separated lines, and one process-wide current table. LoadFile reads a size-capped file,
 * splits it into lines and decodes each text. Where the English table knows the number, it keeps
 * the translation only when Conversions finds the same printf conversions in both. Get looks in
 * its own map first, then in the English entries by binary search. ChooseLanguage maps a language
 * id to a file and loads it, else hands back English; SetCurrent parks each table in a list and
 * publishes its address for Current and LoadString.
 */
#include "resources/string_table.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <list>
#include <mutex>

namespace travik::resources {
namespace {

// The id ChooseLanguage reports whenever it falls back to the compiled-in texts.
constexpr std::uint16_t kEnglishLanguageId = 1033;
// The UTF-8 byte-order mark is stripped from the start of a file so it does not stick to the first
// line's number and make ParseId reject it.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::optional<std::string_view> FindEnglish(std::uint32_t id) {
    // lower_bound needs EnglishStrings() sorted by id, as its declaration promises; in an unsorted
    // table, known ids would look absent.
    const auto entries = EnglishStrings();
    const auto it =
        std::lower_bound(entries.begin(), entries.end(), id,
                         [](const StringEntry& e, std::uint32_t v) { return e.id < v; });
    if (it == entries.end() || it->id != id) {
        return std::nullopt;
    }
    return it->text;
}

// A non-empty run of ASCII digits that fits in 32 bits.
std::optional<std::uint32_t> ParseId(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // value is 64-bit, so the check below sees an overflow before any truncation: "4294967296"
        // reaches 4294967296 > UINT32_MAX and is refused, while "4294967295" passes.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > UINT32_MAX) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

// "\n", "\\" and "\t" are decoded left to right; any other backslash stays as written.
std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that is the last character has nothing after it and is copied unchanged.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n' || next == 't' || next == '\\') {
                out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string data;
    char buffer[4096];
    // The last read usually falls short of 4096 bytes, yet gcount still holds what it got. The
    // second test makes the loop append that tail before stopping.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        data.append(buffer, static_cast<std::size_t>(in.gcount()));
        // The check runs after each chunk, so a file of exactly maxBytes is accepted and reading
        // stops within 4096 bytes past the limit.
        if (data.size() > maxBytes) {
            return std::nullopt;
        }
    }
    // Reaching end of file sets failbit and eofbit, which are normal here; only badbit means the
    // read itself failed.
    if (in.bad()) {
        return std::nullopt;
    }
    return data;
}

// The conversions of a printf format, each as its length modifier and
// conversion letter ('*' for a star width or precision, which takes an int);
// "!" for a "%" that starts no valid conversion.
std::string Conversions(std::string_view text) {
    // Example: "%5.2lf of %s%%" gives "lf,s,". The flags and the numbers 5 and 2 are skipped, "l"
    // is kept as the length, and "%%" adds nothing.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        ++i;
        if (i < text.size() && text[i] == '%') {
            continue;
        }
        while (i < text.size() &&
               std::string_view("-+ #0").find(text[i]) != std::string_view::npos) {
            ++i;
        }
        auto number = [&] {
            if (i < text.size() && text[i] == '*') {
                out += '*';
                ++i;
                return;
            }
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                ++i;
            }
        };
        number();
        if (i < text.size() && text[i] == '.') {
            ++i;
            number();
        }
        std::string length;
        while (i < text.size() &&
               std::string_view("hlLqjzt").find(text[i]) != std::string_view::npos &&
               length.size() < 2) {
            length += text[i++];
        }
        if (i >= text.size() ||
            std::string_view("diouxXeEfFgGaAcsp").find(text[i]) == std::string_view::npos) {
            out += '!';
            return out;  // nothing after a broken one can be trusted
        }
        // %d and %i take the same argument.
        out += length + (text[i] == 'i' ? 'd' : text[i]);
        out += ',';
    }
    return out;
}

// Tables installed by SetCurrent are kept for the whole run so that references handed out
// by Current() never dangle; it is replaced once at start-up.
std::mutex g_currentMutex;
// A list, because push_back never moves existing elements, so the pointer stored in g_current and
// the references from Current() stay valid.
std::list<StringTable> g_installedTables;
std::atomic<const StringTable*> g_current{nullptr};

}  // namespace

const StringTable& StringTable::English() {
    // A function-local static, built once on first use even when several threads call, by copying
    // every compiled-in entry into the map.
    static const StringTable table = [] {
        StringTable t;
        for (const auto& entry : EnglishStrings()) {
            t.texts_.emplace(entry.id, entry.text);
        }
        return t;
    }();
    return table;
}

std::optional<StringTable> StringTable::LoadFile(const std::string& path) {
    const auto data = ReadSmallFile(path, kMaxFileBytes);
    if (!data) {
        return std::nullopt;
    }
    std::string_view rest = *data;
    if (rest.starts_with(kUtf8Bom)) {
        rest.remove_prefix(kUtf8Bom.size());
    }

    StringTable table;
    std::size_t replaced = 0;
    std::uint32_t firstReplaced = 0;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without '\n' gives npos; substr then takes the rest and the whole remainder
        // is dropped, which ends the loop.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            continue;
        }
        const auto id = ParseId(line.substr(0, tab));
        if (!id) {
            continue;
        }
        std::string text = Unescape(line.substr(tab + 1));
        // Texts are used as printf formats: another conversion, or a stray
        // "%", would read arguments that were never passed.
        if (const auto english = FindEnglish(*id); english && !SamePlaceholders(text, *english)) {
            // Every replacement is counted, but only the first number is kept, for the note below.
            if (replaced++ == 0) {
                firstReplaced = *id;
            }
            text = std::string(*english);
        }
        table.texts_[*id] = std::move(text);
    }
    if (replaced != 0) {
        std::fprintf(stderr,
                     "%s: %zu text(s) with placeholders unlike the English ones (the first is "
                     "number %u); the English texts are used instead\n",
                     path.c_str(), replaced, static_cast<unsigned>(firstReplaced));
    }
    // A file with lines but none valid, for example only lines without a tab, counts as
    // unreadable, so ChooseLanguage falls back to English.
    if (table.texts_.empty()) {
        return std::nullopt;
    }
    return table;
}

std::string StringTable::Get(std::uint32_t id) const {
    if (const auto it = texts_.find(id); it != texts_.end()) {
        return it->second;
    }
    // With neither entry the result is an empty string, which looks the same as an empty
    // translation; Contains tells them apart for this table's own map only.
    return std::string(FindEnglish(id).value_or(std::string_view{}));
}

bool StringTable::Contains(std::uint32_t id) const {
    return texts_.contains(id);
}

bool SamePlaceholders(std::string_view translation, std::string_view english) {
    return Conversions(translation) == Conversions(english);
}

std::string LanguageFileBaseName(std::uint16_t languageId) {
    // Several ids map to one base name; for example, 2055 and 1031 load the same file. Any id not
    // listed gives "", and ChooseLanguage then skips loading.
    switch (languageId) {
        case 1028:
            return "KorvexROC";
        case 1041:
            return "KorvexJPN";
        case 1042:
            return "KorvexKOR";
        case 1031:
        case 2055:
        case 3079:
        case 4103:
        case 5127:
            return "KorvexGER";
        case 1036:
        case 2060:
        case 3084:
        case 4108:
        case 5132:
            return "KorvexFRN";
        default:
            return {};
    }
}

LanguageChoice ChooseLanguage(std::uint16_t systemLanguageId, const std::string& moduleDirectory) {
    const std::string base = LanguageFileBaseName(systemLanguageId);
    if (!base.empty()) {
        std::string path = moduleDirectory;
        // Example: directory "app" and base name B give "app/B.lng"; an empty directory leaves a
        // bare "B.lng", resolved against the working directory.
        if (!path.empty() && !path.ends_with('/')) {
            path += '/';
        }
        if (auto table = StringTable::LoadFile(path + base + ".lng")) {
            return {std::move(*table), systemLanguageId, true};
        }
    }
    return {StringTable::English(), kEnglishLanguageId, false};
}

const StringTable& Current() {
    // The acquire load pairs with the release store in SetCurrent, so a reader that sees the new
    // pointer also sees that table's finished map.
    const StringTable* table = g_current.load(std::memory_order_acquire);
    return table != nullptr ? *table : StringTable::English();
}

void SetCurrent(StringTable table) {
    std::lock_guard lock(g_currentMutex);
    g_installedTables.push_back(std::move(table));
    // Earlier tables stay in the list, so a reference from an earlier Current() call still points
    // at the table it was taken from.
    g_current.store(&g_installedTables.back(), std::memory_order_release);
}

std::string LoadString(std::uint32_t id) {
    // Returns a copy, so the text stays usable after a later SetCurrent.
    return Current().Get(id);
}

}  // namespace travik::resources
