// Shows a numbered message box through the message service of the running
// program (blocking until the user closes it); a trace line when none is set.
#pragma once

#include <cstdint>

namespace travik {

void ShowMessage(std::uint32_t number);

}  // namespace travik
