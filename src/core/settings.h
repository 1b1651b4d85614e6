// The settings file "Setting.ini" beside the executable (in the user's own
// folder for an installed program): one section, read at
// start-up, written back when the main window is destroyed, created on first
// use from the application profile or the defaults. The password is never
// stored.
#pragma once

#include <string>

namespace travik {

inline constexpr const char* kSettingsFileName = "Setting.ini";
inline constexpr const char* kSettingsSection = "QXC519s";

// The folder of the user's own files: s_UserDirectory, or s_ModuleDirectory
// when that has not been chosen.
std::string UserFilesDirectory();

// UserFilesDirectory() + "Setting.ini".
std::string SettingsFilePath();

// Creates and fills the file when it does not exist. False only when it can
// neither be opened nor created.
bool EnsureSettingsFile();

// Reads every key into the globals and the record, then fixes up empty paths
// and creates the record and snapshot folders.
void LoadSettings();

// LoadSettings without making any folder: the file's part of it.
void ReadSettings();

// Writes every key, in table order, from the current values. False when the
// file could not be written.
bool SaveSettings();

}  // namespace travik
