/*
 * Sets the record button's state and tool tip from two words of one string resource.
 */
#include "capture/record_button.h"

#include <sstream>

#include "core/app_kernel_object.h"
#include "core/ports.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

namespace travik::capture {

void SetRecordButton(bool recording) {
    WindowPort* window = g_lpAppKernelObject->lpMainWindow.load();
    if (window == nullptr) {
        return;
    }
    std::istringstream words(resources::LoadString(msg::kRecordWords));
    std::string record, recordingWord;
    // The first word labels state 0 and the second state 1; a missing word leaves an empty tip.
    words >> record >> recordingWord;
    window->SetButtonState(WindowButton::Record, recording ? 1 : 0,
                           recording ? recordingWord : record);
}

}  // namespace travik::capture
