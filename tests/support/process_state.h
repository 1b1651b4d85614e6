// Process-wide state that a test changes for a while and must give back: an
// environment variable, the platform's tick count.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace travik::test {

// Sets (or, given nothing, removes) an environment variable for a scope and
// puts the old value back afterwards.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) {
            old_ = old;
        }
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void Set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// Moves the tick count to `value` for a scope; afterwards it runs on as if
// it had never been moved.
class ScopedTickCount {
  public:
    explicit ScopedTickCount(std::uint32_t value)
        : delta_(static_cast<std::int64_t>(value) - platform::GetTickCount()) {
        platform::AdvanceTickCount(delta_);
    }
    ~ScopedTickCount() { platform::AdvanceTickCount(-delta_); }
    ScopedTickCount(const ScopedTickCount&) = delete;
    ScopedTickCount& operator=(const ScopedTickCount&) = delete;

  private:
    std::int64_t delta_;
};

}  // namespace travik::test
