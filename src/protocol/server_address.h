// Telling a typed server text apart: dotted IPv4 address or host name.
#pragma once

#include <string_view>

// The dotted texts of addresses (DottedFromNumber, DottedText) come with it.
#include "protocol/address_text.h"

namespace travik::protocol {

inline constexpr int kServerTextIsHostName = 1;
inline constexpr int kServerTextIsDotted = 2;

// 2 when every character is a decimal digit or '.', also for the empty text
// and for malformed dotted texts such as "1..2"; 1 as soon as one character
// is anything else.
int JudgeIsServerNameOrIPAddress(std::string_view text);

}  // namespace travik::protocol
