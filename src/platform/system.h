// The rest of the Windows services the program used, as this platform gives
// them: the executable's folder, the desktop folder, the application profile,
// free disk space, the system language and CPU features.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace travik::platform {

// The running executable's folder, with a trailing '/'.
std::string ExecutableDirectory();

// The user's desktop folder: XDG_DESKTOP_DIR from user-dirs.dirs (with $HOME
// expanded), else $HOME/Desktop. Nothing when no home folder is known.
std::optional<std::string> DesktopDirectory();

// The application profile "profile.ini" in the folder "Video web server"
// under XDG_CONFIG_HOME (else ~/.config). Nothing when no home is known.
std::optional<std::string> ApplicationProfilePath();

// The folder of the user's own files (settings, address book), with a
// trailing '/': the program's folder when the user may write there (a build,
// a program copy), else XDG_CONFIG_HOME/travik (else ~/.config/travik),
// created private to the user. The program's folder when neither works.
std::string UserFilesDirectory(const std::string& programDirectory);

// Bytes available to the caller on the file system holding `path`, or nothing
// when it can't be asked.
std::optional<std::uint64_t> FreeDiskBytes(const std::string& path);

// Windows language id of the user's locale (LC_ALL, LC_MESSAGES, LANG); 1033
// when none applies.
std::uint16_t SystemLanguageId();
std::uint16_t LanguageIdFromLocale(const std::string& locale);

// Whether a SIMD line doubler can run on this processor.
bool SimdLineDoublerAvailable();

// Creates a directory and its parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path);

}  // namespace travik::platform

namespace travik::platform {

// The local host's first IPv4 address as "%d.%d.%d.%d" (host-name lookup of
// the own name); empty when the name can't be resolved.
std::string LocalHostAddress();

}  // namespace travik::platform
