// Start-up and shutdown of the program, without the windows: the ordered
// steps of InitInstance and ExitInstance. The windows, the login loop and the
// worker bodies come in through StartupOptions so that each can be replaced in
// tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/sync.h"

namespace travik {

// Bodies of the long-lived workers that start-up step 15 starts.
struct ThreadBodies {
    platform::ThreadBody lifeTime;          // Life_Time_Thread
    platform::ThreadBody getImageData;      // Get_Image_Data_Thread
    platform::ThreadBody composeImageData;  // Compose_Image_Data_Thread
    platform::ThreadBody showImageData;     // Show_Image_Data_Thread
    platform::ThreadBody alarmRecord;       // Alarm_Record_Thread
    platform::ThreadBody processControl;    // Process_Control_Thread
    platform::ThreadBody messageHandler;    // PalladDlgMessageThread (parameter: the window)
};

// Thread table of start-up step 15 and of the pipeline rebuild: committed
// stack sizes as the workers request them (raised to the platform minimum).
inline constexpr std::size_t kStackLifeTime = 1000;
inline constexpr std::size_t kStackGetImageData = 1024;
inline constexpr std::size_t kStackComposeImageData = 1000;
inline constexpr std::size_t kStackShowImageData = 1000;
inline constexpr std::size_t kStackAlarmRecord = 1000;
inline constexpr std::size_t kStackProcessControl = 1000;
inline constexpr std::size_t kStackMessageHandler = 1000;

struct StartupOptions {
    // Folder of the data files; empty: the executable's folder.
    std::string moduleDirectory;
    // Language id to use instead of the system's.
    std::optional<std::uint16_t> languageId;
    // Step 11: open or create the address book; false ends start-up. Empty:
    // no address book (the engine's stages fill it in: startup/engine_start.h).
    std::function<bool()> ensureAddressBook;
    // Step 12a: after the record exists, before any message can be shown
    // (sets the message service of the record).
    std::function<void()> attachPorts;
    // Step 13: the start-up login loop; false when the user gave up.
    std::function<bool()> login;
    ThreadBodies bodies;
    // Step 10 of the thread table: construct the main window.
    std::function<bool()> createMainWindow;
    // Step 16: run the main window until it closes (settings are saved when
    // it is destroyed).
    std::function<void()> runMainWindow;
};

// Every step up to and including step 15; false at the first failure (the
// record then stays for ExitInstance to release).
bool StartUp(const StartupOptions& options);

// InitInstance: StartUp, then the main window; always returns false so that
// the program ends through ExitInstance.
bool InitInstance(const StartupOptions& options);

// ExitInstance: stops every thread with its fixed time-out and releases the
// record in the fixed order. Safe when nothing was started.
int ExitInstance();

// Start-up steps 8 and 9 (buffers, ring geometry, pipeline semaphores), also
// used by tests that run the pipeline without a whole start-up.
bool AllocatePipelineBuffers();
bool CreatePipelineSemaphores();

}  // namespace travik
