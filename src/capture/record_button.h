// The record button of the main window as the capture side sets it: state 1
// with the tool tip "RECORDING" while recording, state 0 with "RECORD".
#pragma once

namespace travik::capture {

// Any thread; posted to the window, never blocking.
void SetRecordButton(bool recording);

}  // namespace travik::capture
