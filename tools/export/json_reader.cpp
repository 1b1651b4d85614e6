/*
 * Parses JSON text by recursive descent into a JsonValue tree. Reader keeps the text, a cursor at_
 * and the latest failure message. Each parsing step returns false right after Fail records why,
 * and Document adds the byte offset where parsing stopped. Value looks at the first non-blank
 * character and dispatches to Object, Array, String, Word or Number, passing a depth so that
 * recursion stays bounded. The JsonValue lookups scan an object's members in order.
 */
#include "json_reader.h"

#include <cmath>
#include <cstdlib>

namespace travik::exporting {
namespace {

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The whole text must be exactly one value followed only by blanks. For "1 2", the first value
    // ends at byte 1 and Blank moves to byte 2, so the result is "text after the value at byte 2".
    std::optional<JsonValue> Document(std::string& error) {
        JsonValue value;
        if (!Value(value, 0)) {
            error = error_ + " at byte " + std::to_string(at_);
            return std::nullopt;
        }
        Blank();
        if (at_ != text_.size()) {
            error = "text after the value at byte " + std::to_string(at_);
            return std::nullopt;
        }
        return value;
    }

  private:
    // Always returns false, so callers can write return Fail(...). Only the latest message is
    // kept.
    bool Fail(const char* why) {
        error_ = why;
        return false;
    }
    // Skips only the four characters JSON treats as whitespace.
    void Blank() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    // substr clamps at the end of the text, so a cut-off "tru" compares unequal and fails instead
    // of reading past the end.
    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            return Fail("unknown word");
        }
        at_ += word.size();
        return true;
    }

    // depth counts the containers around this value. A value inside more than kMaxJsonDepth
    // containers is refused, which bounds the recursion. For 'f', boolean keeps its default false.
    // For 'n', kind keeps kNull, because every caller passes a freshly made JsonValue.
    bool Value(JsonValue& out, int depth) {
        if (depth > kMaxJsonDepth) {
            return Fail("nested too deeply");
        }
        Blank();
        if (at_ >= text_.size()) {
            return Fail("text ends where a value should be");
        }
        switch (text_[at_]) {
            case '{':
                return Object(out, depth);
            case '[':
                return Array(out, depth);
            case '"':
                out.kind = JsonValue::Kind::kString;
                return String(out.text);
            case 't':
                out.kind = JsonValue::Kind::kBool;
                out.boolean = true;
                return Word("true");
            case 'f':
                out.kind = JsonValue::Kind::kBool;
                return Word("false");
            case 'n':
                return Word("null");
            // Digits, '-' and any other character arrive here; Number reports "unexpected
            // character" when no number starts at this byte.
            default:
                return Number(out);
        }
    }

    // Entered with at_ on '{'. Members keep their order, and duplicate names are all stored; Find
    // returns the first one.
    bool Object(JsonValue& out, int depth) {
        out.kind = JsonValue::Kind::kObject;
        ++at_;
        Blank();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            Blank();
            std::string key;
            if (at_ >= text_.size() || text_[at_] != '"') {
                return Fail("a member name should be here");
            }
            if (!String(key)) {
                return false;
            }
            Blank();
            if (at_ >= text_.size() || text_[at_] != ':') {
                return Fail("':' should be here");
            }
            ++at_;
            JsonValue value;
            if (!Value(value, depth + 1)) {
                return false;
            }
            out.members.push_back({std::move(key), std::move(value)});
            if (!NextOrEnd('}')) {
                return false;
            }
            // NextOrEnd has just consumed one character, so the byte before at_ tells whether it
            // was the closing brace or a comma. After a comma the loop demands another member, so
            // {"a":1,} fails with "a member name should be here".
            if (text_[at_ - 1] == '}') {
                return true;
            }
        }
    }

    // Entered with at_ on '['. A trailing comma, as in [1,], makes Value meet ']' and fail in
    // Number.
    bool Array(JsonValue& out, int depth) {
        out.kind = JsonValue::Kind::kArray;
        ++at_;
        Blank();
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            JsonValue value;
            if (!Value(value, depth + 1)) {
                return false;
            }
            out.items.push_back(std::move(value));
            if (!NextOrEnd(']')) {
                return false;
            }
            if (text_[at_ - 1] == ']') {
                return true;
            }
        }
    }

    // Steps over ',' or the closing bracket.
    bool NextOrEnd(char close) {
        Blank();
        if (at_ < text_.size() && (text_[at_] == ',' || text_[at_] == close)) {
            ++at_;
            return true;
        }
        return Fail(close == '}' ? "',' or '}' should be here" : "',' or ']' should be here");
    }

    // Reads exactly four hex digits in either case, so "00e9" gives 0xE9. Fewer than four
    // remaining bytes are refused before any of them is read.
    bool Hex4(unsigned& value) {
        if (text_.size() - at_ < 4) {
            return Fail("\\u escape cut short");
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                return Fail("bad \\u escape");
            }
        }
        return true;
    }

    // Writes code as one to four UTF-8 bytes. For example, 0xE9 becomes C3 A9 and 0x20AC becomes
    // E2 82 AC. Codes reach here below 0x110000, because a surrogate pair yields at most 0x10FFFF.
    static void Utf8(unsigned code, std::string& out) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Entered on the opening quote. Raw bytes from 0x20 upward are copied as they are, so UTF-8
    // text passes through without being checked, while control characters below 0x20 must be
    // escaped.
    bool String(std::string& out) {
        ++at_;  // the opening quote
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return Fail("control character in a string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and reports "string not closed".
            if (at_ >= text_.size()) {
                break;
            }
            const char e = text_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned code = 0;
                    if (!Hex4(code)) {
                        return false;
                    }
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        unsigned low = 0;
                        if (text_.substr(at_, 2) != "\\u") {
                            return Fail("lone surrogate");
                        }
                        at_ += 2;
                        if (!Hex4(low)) {
                            return false;
                        }
                        if (low < 0xDC00 || low > 0xDFFF) {
                            return Fail("lone surrogate");
                        }
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code <= 0xDFFF) {
                        return Fail("lone surrogate");
                    }
                    Utf8(code, out);
                    break;
                }
                default:
                    return Fail("bad escape");
            }
        }
        return Fail("string not closed");
    }

    // Follows the JSON number grammar: an optional minus, then either a single 0 or a run of
    // digits, then an optional fraction, then an optional exponent. For "012", parsing stops after
    // the 0, and the caller then fails on the '1'.
    bool Number(JsonValue& out) {
        const std::size_t start = at_;
        const auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
                ++at_;
            }
            return at_ > from;
        };
        if (at_ < text_.size() && text_[at_] == '-') {
            ++at_;
        }
        if (at_ < text_.size() && text_[at_] == '0') {
            ++at_;
        } else if (!digits()) {
            return Fail("unexpected character");
        }
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (!digits()) {
                return Fail("digits should follow '.'");
            }
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) {
                ++at_;
            }
            if (!digits()) {
                return Fail("digits should follow the exponent");
            }
        }
        out.kind = JsonValue::Kind::kNumber;
        // The number is kept as written because strtod can round large integers, while CountAt
        // needs them exactly.
        out.text = std::string(text_.substr(start, at_ - start));
        out.number = std::strtod(out.text.c_str(), nullptr);
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string error_;
};

}  // namespace

// Linear scan of the members; with duplicate names the first one wins.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (kind != Kind::kObject) {
        return nullptr;
    }
    for (const auto& [name, value] : members) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

std::optional<std::string> JsonValue::StringAt(std::string_view key) const {
    const JsonValue* v = Find(key);
    if (v == nullptr || v->kind != Kind::kString) {
        return std::nullopt;
    }
    return v->text;
}

// Accepts only plain digits, so "-1", "1.0" and "1e3" are refused. 18446744073709551615 has 20
// digits and is refused as well, even though it fits in 64 bits.
std::optional<std::uint64_t> JsonValue::CountAt(std::string_view key) const {
    const JsonValue* v = Find(key);
    // Up to 19 digits always fit 64 bits.
    if (v == nullptr || v->kind != Kind::kNumber || v->text.size() > 19 ||
        v->text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(std::strtoull(v->text.c_str(), nullptr, 10));
}

// Each call uses a fresh Reader, so no cursor or error carries over between documents.
std::optional<JsonValue> ParseJson(std::string_view text, std::string& error) {
    return Reader(text).Document(error);
}

}  // namespace travik::exporting
