// The address book file "IPRecord.dat" beside the executable: made sure of at
// start-up (the dialog that edits it comes with the windows).
#pragma once

#include <string>

namespace travik::session {

inline constexpr const char* kAddressBookFileName = "IPRecord.dat";
// Where a copy shipped with the system is looked for when the program's own
// folder has none (the system folder of the platform the program came from).
inline constexpr const char* kSystemAddressBookDirectory = "/usr/share/travik/";

// True when "IPRecord.dat" exists in `moduleDirectory` afterwards: already
// there, copied from `systemDirectory`, or created empty.
bool EnsureAddressBook(const std::string& moduleDirectory,
                       const std::string& systemDirectory = kSystemAddressBookDirectory);

}  // namespace travik::session
