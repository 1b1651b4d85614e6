// Reads JSON text, for manifests that come back from someone else: objects,
// arrays, strings (escapes, \u pairs to UTF-8), numbers, true, false, null.
// Anything else, nesting deeper than kMaxDepth and text after the value are
// refused with the byte offset of the fault.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace travik::exporting {

struct JsonMember;

struct JsonValue {
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
    Kind kind = Kind::kNull;
    bool boolean = false;
    double number = 0;
    std::string text;  // strings; numbers as written
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;

    // The member `key` of an object (the first of that name); nullptr when
    // absent or not an object.
    const JsonValue* Find(std::string_view key) const;
    // The text of a string member; nothing when absent or not a string.
    std::optional<std::string> StringAt(std::string_view key) const;
    // A member that is a whole number of up to 19 digits, read exactly;
    // nothing otherwise.
    std::optional<std::uint64_t> CountAt(std::string_view key) const;
};

inline constexpr int kMaxJsonDepth = 32;

// A member of an object. Not a std::pair: a pair of a type still being
// defined is refused by some standard libraries.
struct JsonMember {
    std::string name;
    JsonValue value;
};

std::optional<JsonValue> ParseJson(std::string_view text, std::string& error);

}  // namespace travik::exporting
