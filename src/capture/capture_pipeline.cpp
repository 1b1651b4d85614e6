#include "capture/capture_pipeline.h"

#include "core/supervision.h"
#include "video/pipeline.h"

namespace travik::capture {

ThreadBodies MakeThreadBodies(video::Presenter& presenter, Capture& capture) {
    ThreadBodies bodies = video::MakeThreadBodies(presenter, capture.SoundHooks());
    bodies.alarmRecord = [&capture] { return capture.AlarmRecordThread(); };
    // The supervisor re-creates the same stages after a reset.
    bodies.processControl = [stages = bodies] { return Process_Control_Thread(stages); };
    return bodies;
}

}  // namespace travik::capture
