/*
 * Reads and writes INI-style settings files, re-reading the whole file on every call. ReadLines
 * splits the file into lines without carriage returns. SectionName and KeyValue classify each
 * line. FindValue returns the first matching key found inside any section of the requested name.
 * WriteProfileText edits the list of lines in memory, then replaces the file with a complete
 * temporary copy.
 */
#include "platform/profile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace travik::platform {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    // A file that can't be opened gives no lines, so reads fall back to their defaults and a write
    // creates a file holding only the new section.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Section name of a header line, or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    // A header needs '[' and at least one more character; text after the first ']' is ignored, so
    // "[Net] ; note" names Net.
    if (line.size() < 2 || line.front() != '[') {
        return std::nullopt;
    }
    const auto close = line.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(line.substr(1, close - 1));
}

// Key and value of a "key=value" line, or nothing.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    auto key = Trim(line.substr(0, eq));
    // A key that starts with ';' marks a comment line, even when that line contains '='.
    if (key.empty() || key.front() == ';') {
        return std::nullopt;
    }
    return std::make_pair(key, Trim(line.substr(eq + 1)));
}

std::optional<std::string> FindValue(const std::string& path, std::string_view section,
                                     std::string_view key) {
    bool inSection = false;
    for (const auto& line : ReadLines(path)) {
        if (auto name = SectionName(line)) {
            // Every header decides afresh, so a section name that appears again later in the file
            // is searched again.
            inSection = EqualNoCase(*name, section);
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (auto kv = KeyValue(line); kv && EqualNoCase(kv->first, key)) {
            auto value = kv->second;
            // Matching quotes around a value are not part of it.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                // "abc" and 'abc' both become abc; a lone quote or mismatched quotes such as 'abc"
                // stay in the value.
                value = value.substr(1, value.size() - 2);
            }
            return std::string(value);
        }
    }
    return std::nullopt;
}

}  // namespace

std::uint32_t ProfileIntFromText(std::string_view text) {
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        // Unsigned arithmetic wraps, so "4294967296" reads 0; "42ms" reads 42 and "-5" reads 0.
        value = value * 10u + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

std::uint32_t GetProfileInt(const std::string& path, std::string_view section, std::string_view key,
                            std::int32_t defaultValue) {
    auto value = FindValue(path, section, key);
    if (!value) {
        // A negative default converts modulo 2^32, so -1 comes back as 4294967295.
        return static_cast<std::uint32_t>(defaultValue);
    }
    return ProfileIntFromText(*value);
}

std::string GetProfileText(const std::string& path, std::string_view section, std::string_view key,
                           std::string_view defaultValue) {
    auto value = FindValue(path, section, key);
    std::string text = value ? std::move(*value) : std::string(defaultValue);
    // The limit also applies to the default text.
    if (text.size() > kProfileTextLimit) {
        text.resize(kProfileTextLimit);
    }
    return text;
}

bool ProfileHasKey(const std::string& path, std::string_view section, std::string_view key) {
    return FindValue(path, section, key).has_value();
}

bool WriteProfileText(const std::string& path, std::string_view section, std::string_view key,
                      std::string_view value) {
    auto lines = ReadLines(path);
    // The key is written trimmed but in the caller's case; the value is written exactly as given,
    // with no quotes added.
    const std::string entry = std::string(Trim(key)) + "=" + std::string(value);

    bool inSection = false;
    bool written = false;
    std::optional<std::size_t> sectionEnd;  // index after the last key line of the section
    // The loop ends at the first replacement, so only the first matching key line is rewritten.
    for (std::size_t i = 0; i < lines.size() && !written; ++i) {
        if (auto name = SectionName(lines[i])) {
            inSection = EqualNoCase(*name, section);
            if (inSection) {
                // Starting right after the header lets an empty section receive the new key
                // directly under its header.
                sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (auto kv = KeyValue(lines[i])) {
            if (EqualNoCase(kv->first, key)) {
                lines[i] = entry;
                written = true;
            } else {
                // Only key lines move the insertion point, so blank lines and comments that follow
                // the last key stay after the new entry.
                sectionEnd = i + 1;
            }
        }
    }
    if (!written) {
        if (sectionEnd) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
        } else {
            // A missing section is appended at the end of the file.
            lines.push_back("[" + std::string(section) + "]");
            lines.push_back(entry);
        }
    }

    std::ostringstream text;
    for (const auto& line : lines) {
        // Every line, including the last, ends with '\n', so carriage returns from the original
        // file are not written back.
        text << line << '\n';
    }
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out << text.str();
        out.flush();
        if (!out) {
            return false;
        }
    }
    // Replace in one step so that a crash never leaves half a settings file.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool WriteProfileInt(const std::string& path, std::string_view section, std::string_view key,
                     std::int64_t value) {
    return WriteProfileText(path, section, key, std::to_string(value));
}

}  // namespace travik::platform
