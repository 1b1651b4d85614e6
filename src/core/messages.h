// Shows a numbered message box through the message service of the running
// program (blocking until the user closes it); a trace line when none is set.
#pragma once

#include <cstdint>

namespace travik {

void ShowMessage(std::uint32_t number);

// The same box, shown without waiting for the user to close it.
void NotifyMessage(std::uint32_t number);

// While one lives, ShowMessage on this thread shows notices (the command
// worker: a failed command's box must not hold the commands behind it).
class ScopedNoticeBoxes {
  public:
    ScopedNoticeBoxes();
    ~ScopedNoticeBoxes();
    ScopedNoticeBoxes(const ScopedNoticeBoxes&) = delete;
    ScopedNoticeBoxes& operator=(const ScopedNoticeBoxes&) = delete;

  private:
    bool previous_;
};

}  // namespace travik
