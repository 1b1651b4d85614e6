/*
 * Builds the thread bodies from the pipeline's thread functions and binds the message thread to
 * one presenter and its alarm sound hooks.
 */
#include "video/pipeline.h"

#include "core/supervision.h"
#include "video/assembler.h"
#include "video/receiver.h"

namespace travik::video {

ThreadBodies MakeThreadBodies(Presenter& presenter, AlarmSoundHooks sound) {
    ThreadBodies bodies;
    bodies.lifeTime = Life_Time_Thread;
    bodies.getImageData = Get_Image_Data_Thread;
    bodies.composeImageData = Compose_Image_Data_Thread;
    bodies.showImageData = Show_Image_Data_Thread;
    bodies.alarmRecord = Alarm_Record_Thread;
    bodies.messageHandler = [&presenter, sound = std::move(sound)] {
        return PalladDlgMessageThread(presenter, sound);
    };
    // The capture copies bodies as it stands now, so the control thread gets every stage set above
    // but not its own body.
    bodies.processControl = [stages = bodies] { return Process_Control_Thread(stages); };
    return bodies;
}

}  // namespace travik::video
