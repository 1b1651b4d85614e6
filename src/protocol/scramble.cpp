/*
 * Applies the byte mask to a buffer in place; a second pass restores the data.
 */
#include "protocol/scramble.h"

namespace travik::protocol {

void Scramble(Bytes data) {
    for (auto& b : data) {
        b = ScrambleByte(b);
    }
}

}  // namespace travik::protocol
