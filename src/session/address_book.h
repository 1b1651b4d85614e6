// The address book file "IPRecord.dat" beside the executable: made sure of at
// start-up, read when its dialog opens and rewritten when the dialog ends.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "session/address_book_file.h"

namespace travik::session {

inline constexpr const char* kAddressBookFileName = "IPRecord.dat";
// Where a copy shipped with the system is looked for when the program's own
// folder has none (the system folder of the platform the program came from).
inline constexpr const char* kSystemAddressBookDirectory = "/usr/share/travik/";

// True when "IPRecord.dat" exists in `moduleDirectory` afterwards: already
// there, copied from `systemDirectory`, or created empty.
bool EnsureAddressBook(const std::string& moduleDirectory,
                       const std::string& systemDirectory = kSystemAddressBookDirectory);

struct AddressBookLoad {
    enum class Status { Loaded, CannotOpen, Damaged };
    Status status = Status::CannotOpen;
    std::vector<AddressBookEntry> entries;
    std::size_t damagedRecord = 0;  // with Damaged: the first bad record, from 0
};

// Reads the book at `path`, creating an empty file when there is none. A
// damaged file is left exactly as it is.
AddressBookLoad LoadAddressBookFile(const std::string& path);

// Replaces the file with `entries` as a whole: written beside it and renamed
// over it, so that a failed write leaves the old book intact. False on failure.
bool SaveAddressBookFile(const std::string& path, std::span<const AddressBookEntry> entries);

}  // namespace travik::session
