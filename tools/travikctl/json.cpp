#include "json.h"

#include <cmath>
#include <cstdio>

namespace travik::ctl {

Json& Json::Add(std::string key, Json value) {
    // On a value that is not an object the call does nothing; keys are not checked, so a repeated
    // key is written twice.
    if (auto* object = std::get_if<Object>(&value_)) {
        object->emplace_back(std::move(key), std::move(value));
    }
    return *this;
}

Json& Json::Push(Json value) {
    if (auto* array = std::get_if<Array>(&value_)) {
        array->push_back(std::move(value));
    }
    return *this;
}

namespace {

void Escape(std::string& out, std::uint32_t code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
    out += escape;
}

// The character of the UTF-8 sequence at `at`, which moves past it; U+FFFD
// and one byte on for a byte that begins no valid sequence.
std::uint32_t DecodeUtf8(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    int extra = -1;
    // C0, C1 and F5–FF never lead, since C0 and C1 could only start overlong two-byte forms. A
    // lone continuation byte 80–BF also falls through to U+FFFD.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
    }
    // The sequence's last byte is at at + extra, so that index must be below the size.
    if (extra < 0 || at + static_cast<std::size_t>(extra) >= text.size()) {
        ++at;
        return 0xFFFD;
    }
    // The lead keeps 5, 4 or 3 payload bits. For "é" = C3 A9, 0xC3 & 0x1F = 3 and (3 << 6) | 0x29
    // = 0xE9.
    std::uint32_t code = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const unsigned next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        code = (code << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF and the
    // surrogate range. A failure advances only one byte, so each following continuation byte is
    // replaced on its own.
    if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++at;
        return 0xFFFD;
    }
    at += static_cast<std::size_t>(extra) + 1;
    return code;
}

}  // namespace

std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    Escape(out, u);
                } else if (u < 0x7F) {
                    out += c;
                } else {
                    // A UTF-8 sequence is one character; a byte that begins
                    // none stands for U+FFFD.
                    const std::uint32_t code = DecodeUtf8(text, at);
                    if (code >= 0x10000) {
                        Escape(out, 0xD800 + ((code - 0x10000) >> 10));
                        Escape(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
                    } else {
                        Escape(out, code);
                    }
                    // DecodeUtf8 has already moved at past the sequence.
                    continue;
                }
        }
        ++at;
    }
    out += '"';
    return out;
}

std::string Json::Text() const {
    if (const auto* s = std::get_if<std::string>(&value_)) {
        return *s;
    }
    if (IsNull()) {
        // Null reads as "-", the same placeholder AlignedTable uses for a missing member.
        return "-";
    }
    return Dump();
}

std::string Json::Dump(int indent) const {
    std::string out;
    Write(out, indent, 0);
    return out;
}

void Json::Write(std::string& out, int indent, int depth) const {
    const auto newline = [&](int level) {
        // With indent 0 each element still gets its own line, just unindented; a negative indent
        // writes everything on one line.
        if (indent >= 0) {
            out += '\n';
            out.append(static_cast<std::size_t>(indent * level), ' ');
        }
    };
    if (IsNull()) {
        out += "null";
    } else if (const auto* b = std::get_if<bool>(&value_)) {
        out += *b ? "true" : "false";
    } else if (const auto* i = std::get_if<std::int64_t>(&value_)) {
        out += std::to_string(*i);
    } else if (const auto* d = std::get_if<double>(&value_)) {
        // JSON has no NaN or infinity, so those write null. %.6g keeps six significant digits:
        // 3.14159265 writes 3.14159 and 1000000.0 writes 1e+06.
        if (!std::isfinite(*d)) {
            out += "null";
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "%.6g", *d);
            out += text;
        }
    } else if (const auto* s = std::get_if<std::string>(&value_)) {
        out += JsonQuote(*s);
    } else if (const auto* a = std::get_if<Array>(&value_)) {
        out += '[';
        for (std::size_t n = 0; n < a->size(); ++n) {
            out += n == 0 ? "" : ",";
            newline(depth + 1);
            (*a)[n].Write(out, indent, depth + 1);
        }
        // An empty array or object stays [] or {} on one line.
        if (!a->empty()) {
            newline(depth);
        }
        out += ']';
    } else if (const auto* o = std::get_if<Object>(&value_)) {
        out += '{';
        for (std::size_t n = 0; n < o->size(); ++n) {
            out += n == 0 ? "" : ",";
            newline(depth + 1);
            out += JsonQuote((*o)[n].first);
            out += indent >= 0 ? ": " : ":";
            (*o)[n].second.Write(out, indent, depth + 1);
        }
        if (!o->empty()) {
            newline(depth);
        }
        out += '}';
    }
}

}  // namespace travik::ctl
