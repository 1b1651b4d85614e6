#include "json.h"

#include <cmath>
#include <cstdio>

namespace travik::ctl {

Json& Json::Add(std::string key, Json value) {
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

std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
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
                if (u < 0x20 || u >= 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", u);
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string Json::Text() const {
    if (const auto* s = std::get_if<std::string>(&value_)) {
        return *s;
    }
    if (IsNull()) {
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
