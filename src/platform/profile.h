// Private profile (INI) files with the rules of the Windows profile calls the
// program was written against: section and key names compare without regard to
// case; a missing key gives the default; integers are the decimal digits at the
// start of the value (no digits: 0); texts are cut at 255 characters; writing a
// key keeps every other key, section, comment and line of the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace travik::platform {

inline constexpr std::size_t kProfileTextLimit = 255;

std::uint32_t GetProfileInt(const std::string& path, std::string_view section, std::string_view key,
                            std::int32_t defaultValue);

std::string GetProfileText(const std::string& path, std::string_view section, std::string_view key,
                           std::string_view defaultValue);

// True when the key was present (even with an empty value).
bool ProfileHasKey(const std::string& path, std::string_view section, std::string_view key);

// Writes one key; creates the file and the section when missing. Returns false
// when the file can't be written.
bool WriteProfileText(const std::string& path, std::string_view section, std::string_view key,
                      std::string_view value);
bool WriteProfileInt(const std::string& path, std::string_view section, std::string_view key,
                     std::int64_t value);

// The integer rule on its own: decimal digits from the start, wrapping as a
// 32-bit unsigned number; anything else reads 0.
std::uint32_t ProfileIntFromText(std::string_view text);

}  // namespace travik::platform
