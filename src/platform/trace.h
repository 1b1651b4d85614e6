// Diagnostic trace sink: prints to standard error only when the environment
// variable TRAVIK_TRACE is set (to anything but "0"); silent otherwise.
#pragma once

namespace travik::platform {

bool TraceEnabled();
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace travik::platform

#define TRACE(...)                                  \
    do {                                            \
        if (::travik::platform::TraceEnabled()) {   \
            ::travik::platform::Trace(__VA_ARGS__); \
        }                                           \
    } while (0)
