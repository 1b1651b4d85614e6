/*
 * Formats trace lines to standard error behind one lock. The TRACE macro calls Trace only when
 * TraceEnabled.
 */
#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace travik::platform {

bool TraceEnabled() {
    // Read once; later changes to the variable are ignored.
    static const bool enabled = [] {
        const char* value = std::getenv("TRAVIK_TRACE");
        return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
    }();
    return enabled;
}

void Trace(const char* format, ...) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

}  // namespace travik::platform
