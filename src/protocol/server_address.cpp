/*
 * Classifies a typed server text by its characters alone, without parsing it as an address.
 */
#include "protocol/server_address.h"

namespace travik::protocol {

int JudgeIsServerNameOrIPAddress(std::string_view text) {
    for (const char c : text) {
        if (c != '.' && (c < '0' || c > '9')) {
            return kServerTextIsHostName;
        }
    }
    return kServerTextIsDotted;
}

}  // namespace travik::protocol
