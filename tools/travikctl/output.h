// Where a command's results go: aligned text by default, JSON with --json.
// Error lines always go to standard error as text. Safe to call from the
// engine's worker threads (watch prints from the message thread).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "json.h"

namespace travik::ctl {

// The streams of one run; tests pass string streams.
struct Io {
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    bool outIsTerminal = false;
    bool inIsTerminal = false;
};

// One line of a key-value result: the text label and the JSON member name.
struct Field {
    std::string label;
    std::string key;
    Json value;
    std::string text = {};  // the text output's value when not value.Text()
};

struct Column {
    std::string label;
    std::string key;
};

class Output {
  public:
    Output(Io& io, bool json) : io_(io), json_(json) {}

    bool json() const { return json_; }
    Io& io() { return io_; }

    // A key-value result: "Label:  value" lines, or one JSON object.
    void PrintFields(const std::vector<Field>& fields);
    // A table: a header row and aligned columns, or a JSON array of objects
    // (under `key` in an object when `key` is not empty).
    void PrintTable(const std::vector<Column>& columns, const std::vector<Json::Object>& rows,
                    const std::string& key = {});
    // A result already built as JSON, with its own text rendering.
    void PrintResult(const Json& json, const std::string& text);
    // One line of a running command: `text` or compact JSON.
    void Event(const Json& json, const std::string& text);
    // Text written as is, only in text mode (progress bars, carriage returns).
    void Raw(const std::string& text);

    // "travikctl: <text>" on standard error.
    void Error(const std::string& text);

  private:
    void WriteOut(const std::string& text);

    Io& io_;
    const bool json_;
    std::mutex lock_;
};

// Text rendering shared by the commands.
std::string AlignedFields(const std::vector<Field>& fields);
std::string AlignedTable(const std::vector<Column>& columns, const std::vector<Json::Object>& rows);

}  // namespace travik::ctl
