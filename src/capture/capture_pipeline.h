// The worker bodies of the viewer with the capture side wired in: the
// pipeline of video/pipeline.h, with the real alarm record thread and the
// alarm sound behind mailbox codes 4 and 5. The presenter must have been
// made with capture.PresentationHooks(); both must outlive the threads.
#pragma once

#include "capture/capture.h"
#include "core/startup.h"
#include "video/presentation.h"

namespace travik::capture {

ThreadBodies MakeThreadBodies(video::Presenter& presenter, Capture& capture);

}  // namespace travik::capture
