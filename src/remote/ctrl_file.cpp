/*
 * Parses a control command file into CtrlFile entries and binds the built-in model names to them.
 * LineReader cuts the bytes into filtered, upper-cased lines. LoadCtrlFile tracks the current
 * section and the current DeviceEntry, and hands each data line to the reader for that section:
 * decimal count, name, command bytes, parameter or display. Entries are sized by the first [DEVICE
 * NUMBER] value, so that value must come before the names, which fill the entries in order.
 */
#include "remote/ctrl_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace travik::remote {

namespace {

// Splits the file into lines: each line is everything up to and including a
// line feed, with only the characters 0x20..0x7E kept, upper-cased, and at
// most kMaxLineChars of them.
class LineReader {
  public:
    explicit LineReader(std::span<const char> data) : data_(data) {}

    bool Next(std::string& line) {
        // Reports no more lines only once the data is used up, so an empty trailing line after the
        // last line feed is never returned.
        if (pos_ >= data_.size()) {
            return false;
        }
        line.clear();
        while (pos_ < data_.size()) {
            const auto c = static_cast<unsigned char>(data_[pos_++]);
            // The line feed ends the line and is not kept; a carriage return falls outside
            // 0x20..0x7E and is dropped, so CRLF files read the same as LF files.
            if (c == '\n') {
                break;
            }
            // Characters past kMaxLineChars are still consumed, so an overlong line is cut rather
            // than split into two lines.
            if (c >= 0x20 && c <= 0x7E && line.size() < kMaxLineChars) {
                line.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A')
                                                    : static_cast<char>(c));
            }
        }
        return true;
    }

  private:
    std::span<const char> data_;
    std::size_t pos_ = 0;
};

// "0".."9" and "A".."F" count as their value, anything else as 0 (so a
// one-digit "0X5 " reads as 0x50).
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0;
}

// The two characters from `at` on as a hexadecimal byte; positions past the
// line's end count as 0.
std::uint8_t HexByte(std::string_view line, std::size_t at) {
    int value = 0;
    for (std::size_t k = 0; k < 2; ++k) {
        // Reading past the end is mapped to a NUL, which HexDigit turns into 0; for example "0X5"
        // at the line's end gives 0x50.
        const char c = at + k < line.size() ? line[at + k] : '\0';
        value = value * 16 + HexDigit(c);
    }
    return static_cast<std::uint8_t>(value);
}

// Standard decimal conversion: leading blanks, an optional sign, digits up to
// the first other character. Saturates instead of overflowing.
long long DecimalValue(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    long long value = 0;
    constexpr long long kLimit = 1'000'000'000'000LL;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        // Digits keep being consumed but stop adding once the value reaches 10^12, so a long run
        // of digits cannot overflow long long.
        if (value < kLimit) {
            value = value * 10 + (line[i] - '0');
        }
    }
    return negative ? -value : value;
}

void ParseCommandLine(std::string_view line, CommandRecord& record,
                      const ShowMessageFn& showMessage) {
    // The record is reset first, so an early return leaves length 0 (no command) or the announced
    // length with the unread bytes at 0.
    record = CommandRecord{};
    std::size_t x = line.find('X');
    if (x == std::string_view::npos) {
        showMessage(kMsgServerCommandMissing);
        return;
    }
    // The first "X" carries the byte count; for example "0X05 0XFF 0XC0 0X%D 0X51 0X7F" gives
    // length 5, then the next five "X"s give the bytes.
    record.length = HexByte(line, x + 1);
    record.bytes.assign(record.length, 0);
    for (std::size_t i = 0; i < record.length; ++i) {
        x = line.find('X', x + 1);
        if (x == std::string_view::npos) {
            showMessage(kMsgServerCommandMissing);
            return;  // the missing bytes stay 0
        }
        // In that example the third byte is "0X%D": bit 2 of the mask is set and HexByte reads '%'
        // as 0 and 'D' as 13, storing 0x0D.
        if (x + 1 < line.size() && line[x + 1] == '%') {
            record.placeholderMask |= std::uint32_t{1} << (i % 32);
        }
        record.bytes[i] = HexByte(line, x + 1);
    }
}

// "%n = 0xVV": n selects the reserved value; false when the line has no
// usable index or value.
bool ParseParameterLine(std::string_view line, std::size_t& index, std::uint8_t& value) {
    const std::size_t percent = line.find('%');
    if (percent == std::string_view::npos || percent + 1 >= line.size()) {
        return false;
    }
    const char digit = line[percent + 1];
    if (digit < '0' || digit > '9') {
        return false;
    }
    const std::size_t x = line.find('X', percent + 1);
    if (x == std::string_view::npos) {
        return false;
    }
    // Only one digit is read, so the index is 0..9 and always fits the 16-byte reserved array.
    index = static_cast<std::size_t>(digit - '0');
    value = HexByte(line, x + 1);
    return true;
}

}  // namespace

bool LoadCtrlFile(std::span<const char> fileBytes, CtrlFile& out,
                  const ShowMessageFn& showMessage) {
    out.entries.clear();

    // -1 until the first recognised section header; an unknown header also sets -1, so its data
    // lines each raise 4084.
    int section = -1;
    bool sized = false;
    bool sawDeviceName = false;
    std::size_t namesSeen = 0;
    DeviceEntry* current = nullptr;  // null before the first name and for surplus names
    std::array<std::uint8_t, kReservedCount> defaults{};

    LineReader reader(fileBytes);
    std::string line;
    while (reader.Next(line)) {
        // Comment and empty lines are skipped before the section check, so they raise no message
        // anywhere in the file.
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            // Header lines are already upper-cased, so "[Power]" matches "[POWER]"; any extra
            // character such as a trailing blank makes the name unknown.
            section = SectionIndex(line);
            continue;
        }
        if (section < 0) {
            showMessage(kMsgCommandNotSupported);
            continue;
        }
        if (section == kSectionDeviceNumber) {
            if (!sized) {
                const long long n = DecimalValue(line);
                // Zero or negative counts give no entries; for example "300" gives 256 entries and
                // "-3" gives none.
                const std::size_t count = n <= 0
                                              ? 0
                                              : static_cast<std::size_t>(std::min<long long>(
                                                    n, static_cast<long long>(kMaxDeviceEntries)));
                out.entries.assign(count, DeviceEntry{});
                for (auto& entry : out.entries) {
                    // Entries get the defaults gathered so far; later default-setting [PARAMETER]
                    // lines also reach them through the loop below.
                    entry.reserved = defaults;
                }
                sized = true;
            }
        } else if (section == kSectionDeviceName) {
            sawDeviceName = true;
            if (!sized) {
                continue;  // no entries to name yet: this device's lines are dropped
            }
            // Each name line starts a new device; once namesSeen passes the entry count, current
            // is null and that device's lines are dropped.
            current = namesSeen < out.entries.size() ? &out.entries[namesSeen] : nullptr;
            ++namesSeen;
            if (current != nullptr) {
                current->name = line;
            }
        } else if (section >= kFirstKeySection &&
                   section < kFirstKeySection + static_cast<int>(kKeyCount)) {
            if (current != nullptr) {
                ParseCommandLine(line, current->keys[section - kFirstKeySection], showMessage);
            }
        } else if (section == kSectionPower) {
            if (current != nullptr) {
                ParseCommandLine(line, current->power, showMessage);
            }
        } else if (section == kSectionParameter) {
            std::size_t index = 0;
            std::uint8_t value = 0;
            if (!ParseParameterLine(line, index, value)) {
                continue;
            }
            if (current != nullptr) {
                current->reserved[index] = value;
            } else if (!sawDeviceName) {
                defaults[index] = value;
                for (auto& entry : out.entries) {
                    entry.reserved[index] = value;
                }
            }
        } else if (section == kSectionDisplay) {
            if (current != nullptr) {
                // DecimalValue stops at the first non-digit, and the result is cut to its low
                // eight bits by the cast.
                current->display = static_cast<std::uint8_t>(DecimalValue(line));
            }
        } else if (section == kSectionEof) {
            // Lines are upper-cased, so "End" also ends the parse with success; any other line in
            // [EOF] is skipped.
            if (line == "END") {
                return true;
            }
        }
    }
    // Running out of lines without the END line returns false, yet the entries parsed so far stay
    // in `out`.
    return false;
}

bool LoadCtrlFileFromPath(const std::string& path, CtrlFile& out,
                          const ShowMessageFn& showMessage) {
    out.entries.clear();
    std::error_code error;
    std::ifstream file;
    // The regular-file check, with its error code, keeps directories and missing paths from being
    // opened and leaves a failed check as "not open".
    if (std::filesystem::is_regular_file(path, error)) {
        file.open(path, std::ios::binary);
    }
    if (!file.is_open()) {
        showMessage(kMsgCtrlFileOpenFailed);
        return false;
    }
    std::vector<char> data;
    std::array<char, 8192> chunk{};
    // The size limit is checked per chunk before appending, so a file over kMaxCtrlFileBytes is
    // refused after reading at most one chunk beyond it.
    while (file) {
        file.read(chunk.data(), chunk.size());
        const auto got = static_cast<std::size_t>(file.gcount());
        if (data.size() + got > kMaxCtrlFileBytes) {
            showMessage(kMsgCtrlFileOpenFailed);
            return false;
        }
        data.insert(data.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    }
    // End of file sets eof and fail but not bad, so only a real read error is treated as failure
    // here.
    if (file.bad()) {
        showMessage(kMsgCtrlFileOpenFailed);
        return false;
    }
    return LoadCtrlFile(data, out, showMessage);
}

int ModelNumberByName(std::string_view name) {
    for (std::size_t m = 0; m < kDeviceModelNames.size(); ++m) {
        if (kDeviceModelNames[m] == name) {
            return static_cast<int>(m);
        }
    }
    return -1;
}

ModelBinding BindDeviceModels(const CtrlFile& file) {
    ModelBinding binding{};
    binding.fill(-1);
    // The inner loop breaks on its first match, so the lowest entry index of an equal name wins.
    for (std::size_t m = 0; m < kDeviceModelNames.size(); ++m) {
        for (std::size_t e = 0; e < file.entries.size(); ++e) {
            if (file.entries[e].name == kDeviceModelNames[m]) {
                binding[m] = static_cast<int>(e);
                break;
            }
        }
    }
    return binding;
}

}  // namespace travik::remote
