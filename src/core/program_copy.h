// Copying the program with its data files and skin to another folder, so
// that the copy runs from there: the files, then the copy's settings file
// pointed at its new folder. A copy that missed any file is never called done.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace travik {

// The files beside the executable that every copy carries, in copying order;
// the translations ("*.lng") follow "alarm.wav" and the whole "BMP" folder
// comes last.
inline constexpr const char* kProgramFiles[] = {
    "IPRecord.dat", "Setting.ini", "alarm.wav", "CtrlFile.ini", "Travik", "TravikPlayer",
};
// The user's own files among them, the address book and the settings file: an
// installed program keeps them in the user's folder.
inline constexpr const char* kUserFiles[] = {"IPRecord.dat", "Setting.ini"};
inline constexpr const char* kSkinFolder = "BMP";
inline constexpr const char* kTranslationExtension = ".lng";

// What a copy of `sourceDirectory` carries, as paths relative to it, in
// copying order: the program files (listed whether present or not), every
// translation, then every file under "BMP/" in name order.
std::vector<std::string> ProgramCopyManifest(const std::string& sourceDirectory);

struct CopyFailure {
    std::string file;    // relative to the program folder
    std::string reason;  // the system's text for the error
};

struct ProgramCopyResult {
    enum class Status {
        Done,        // every file copied and the settings rewritten
        Failed,      // see `failures`; the files that could be copied are there
        Cancelled,   // stopped between two files
        SameFolder,  // the destination is the program's own folder: nothing done
    };
    Status status = Status::Failed;
    std::vector<CopyFailure> failures;
    std::size_t copied = 0;  // files copied
    std::size_t total = 0;   // files in the manifest
};

struct ProgramCopyCallbacks {
    // After each file: files done x 100 / files in all.
    std::function<void(int percent)> progress;
    // Asked before each file; true stops the copy there.
    std::function<bool()> cancelled;
};

// Copies the manifest from `sourceDirectory` into `destination` (created,
// with its "BMP" folder, when missing), each file replacing what is there,
// then writes "Record Path" and "Snapshot Path" = `destination` and
// "Alarm Audio New Path III" = `destination` + "/alarm.wav" into the copy's
// "Setting.ini". "IPRecord.dat" and "Setting.ini" come from
// `userFilesDirectory` when one is given (an installed program keeps them in
// the user's folder), else from `sourceDirectory`.
ProgramCopyResult CopyProgram(const std::string& sourceDirectory, const std::string& destination,
                              const ProgramCopyCallbacks& callbacks = {},
                              const std::string& userFilesDirectory = {});

}  // namespace travik
