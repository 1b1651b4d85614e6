// A value that several threads read and write as a whole (texts, the session
// token): every access copies under a small lock, so readers never see half a
// write.
#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace travik {

template <typename T>
class Shared {
  public:
    Shared() = default;
    explicit Shared(T value) : value_(std::move(value)) {}
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    T Get() const {
        std::lock_guard guard(lock_);
        return value_;
    }
    void Set(T value) {
        std::lock_guard guard(lock_);
        value_ = std::move(value);
    }
    Shared& operator=(T value) {
        Set(std::move(value));
        return *this;
    }

  private:
    mutable std::mutex lock_;
    T value_{};
};

using SharedText = Shared<std::string>;

}  // namespace travik
