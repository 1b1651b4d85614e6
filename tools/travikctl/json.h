// A small JSON value for the --json output: built in order, written compact
// (one event per line) or indented (one result per command).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace travik::ctl {

class Json {
  public:
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;

    Json() = default;  // null
    Json(bool value) : value_(value) {}
    Json(int value) : value_(static_cast<std::int64_t>(value)) {}
    Json(unsigned value) : value_(static_cast<std::int64_t>(value)) {}
    Json(long value) : value_(static_cast<std::int64_t>(value)) {}
    Json(unsigned long value) : value_(static_cast<std::int64_t>(value)) {}
    Json(long long value) : value_(static_cast<std::int64_t>(value)) {}
    Json(unsigned long long value) : value_(static_cast<std::int64_t>(value)) {}
    Json(double value) : value_(value) {}
    Json(const char* value) : value_(std::string(value)) {}
    Json(std::string value) : value_(std::move(value)) {}
    Json(std::string_view value) : value_(std::string(value)) {}
    Json(Array value) : value_(std::move(value)) {}
    Json(Object value) : value_(std::move(value)) {}

    static Json MakeObject() { return Json(Object{}); }
    static Json MakeArray() { return Json(Array{}); }

    // Appends a member (objects) or an element (arrays); ignored otherwise.
    Json& Add(std::string key, Json value);
    Json& Push(Json value);

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsString() const { return std::holds_alternative<std::string>(value_); }
    // The text as the human-readable output shows it (strings unquoted).
    std::string Text() const;
    // Compact when `indent` is negative, else indented by that many blanks.
    std::string Dump(int indent = -1) const;

  private:
    void Write(std::string& out, int indent, int depth) const;

    std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object> value_;
};

// The JSON string literal of `text` (quotes included); bytes outside
// printable ASCII become \u escapes so that the output is always valid.
std::string JsonQuote(std::string_view text);

}  // namespace travik::ctl
