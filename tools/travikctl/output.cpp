/*
 * Prints a command's results either as aligned text or as JSON, chosen by the json_ flag. Fields
 * become a label column or one object, tables become padded columns or an array of row objects,
 * and events take one compact line each. Standard output and error writes both go through one
 * mutex and are flushed at once.
 */
#include "output.h"

#include <algorithm>
#include <ostream>

namespace travik::ctl {
namespace {

// Returns the first member with that key, since an Object may hold repeats.
const Json* Member(const Json::Object& row, const std::string& key) {
    for (const auto& [name, value] : row) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

std::string Padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace

std::string AlignedFields(const std::vector<Field>& fields) {
    std::size_t width = 0;
    for (const auto& f : fields) {
        // The width counts the colon. For labels "ip" and "port" it is 5, so "ip:" is padded to
        // "ip:  " and two blanks follow before the value.
        width = std::max(width, f.label.size() + 1);
    }
    std::string text;
    for (const auto& f : fields) {
        text +=
            Padded(f.label + ":", width) + "  " + (f.text.empty() ? f.value.Text() : f.text) + "\n";
    }
    return text;
}

std::string AlignedTable(const std::vector<Column>& columns,
                         const std::vector<Json::Object>& rows) {
    std::vector<std::size_t> widths;
    std::vector<std::vector<std::string>> cells;
    for (const auto& c : columns) {
        widths.push_back(c.label.size());
    }
    for (const auto& row : rows) {
        std::vector<std::string> line;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Json* value = Member(row, columns[i].key);
            // Each column's width is the widest of its label and its cells; a row without the
            // column's key shows "-".
            line.push_back(value ? value->Text() : "-");
            widths[i] = std::max(widths[i], line.back().size());
        }
        cells.push_back(std::move(line));
    }
    const auto render = [&](const std::vector<std::string>& line) {
        std::string text;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // The last column is not padded, so lines carry no trailing blanks.
            text += i + 1 < line.size() ? Padded(line[i], widths[i]) + "  " : line[i];
        }
        return text + "\n";
    };
    std::vector<std::string> header;
    for (const auto& c : columns) {
        header.push_back(c.label);
    }
    std::string text = render(header);
    for (const auto& line : cells) {
        text += render(line);
    }
    return text;
}

void Output::PrintFields(const std::vector<Field>& fields) {
    if (!json_) {
        WriteOut(AlignedFields(fields));
        return;
    }
    Json object = Json::MakeObject();
    for (const auto& f : fields) {
        object.Add(f.key, f.value);
    }
    WriteOut(object.Dump(2) + "\n");
}

void Output::PrintTable(const std::vector<Column>& columns, const std::vector<Json::Object>& rows,
                        const std::string& key) {
    if (!json_) {
        WriteOut(AlignedTable(columns, rows));
        return;
    }
    Json array = Json::MakeArray();
    for (const auto& row : rows) {
        array.Push(Json(row));
    }
    // With a key the array is wrapped as {key: [...]}. JSON rows keep all their members, not just
    // those named by columns.
    if (key.empty()) {
        WriteOut(array.Dump(2) + "\n");
    } else {
        WriteOut(Json(Json::Object{{key, array}}).Dump(2) + "\n");
    }
}

void Output::PrintResult(const Json& json, const std::string& text) {
    WriteOut(json_ ? json.Dump(2) + "\n" : text);
}

void Output::Event(const Json& json, const std::string& text) {
    WriteOut(json_ ? json.Dump() + "\n" : text + "\n");
}

void Output::Raw(const std::string& text) {
    // Nothing is written in JSON mode, so standard output holds only JSON.
    if (!json_) {
        WriteOut(text);
    }
}

void Output::Error(const std::string& text) {
    std::lock_guard guard(lock_);
    io_.err << "travikctl: " << text << '\n';
    io_.err.flush();
}

void Output::WriteOut(const std::string& text) {
    std::lock_guard guard(lock_);
    io_.out << text;
    io_.out.flush();
}

}  // namespace travik::ctl
