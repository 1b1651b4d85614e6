// The worker bodies of the running program: the image pipeline, its
// supervision and the message thread, wired to one presenter.
#pragma once

#include "core/startup.h"
#include "video/presentation.h"

namespace travik::video {

// Bodies for start-up step 15; the pipeline rebuild re-creates the same
// stages. `presenter` must outlive the threads.
ThreadBodies MakeThreadBodies(Presenter& presenter, AlarmSoundHooks sound = {});

}  // namespace travik::video
