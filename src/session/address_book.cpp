#include "session/address_book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "core/file_bytes.h"
#include "core/program_copy.h"

namespace travik::session {

// A copy of the program carries the address book from the user's folder.
static_assert(std::string_view(kUserFiles[0]) == kAddressBookFileName);

bool EnsureAddressBook(const std::string& moduleDirectory, const std::string& systemDirectory) {
    namespace fs = std::filesystem;
    const fs::path own = fs::path(moduleDirectory) / kAddressBookFileName;
    std::error_code error;
    if (fs::exists(own, error)) {
        return true;
    }
    const fs::path shipped = fs::path(systemDirectory) / kAddressBookFileName;
    if (fs::exists(shipped, error)) {
        // Copy it, replacing nothing, and check that the copy opens.
        if (!fs::copy_file(shipped, own, fs::copy_options::none, error)) {
            return false;
        }
        return std::ifstream(own, std::ios::binary).is_open();
    }
    std::ofstream created(own, std::ios::binary);
    return created.is_open();
}

AddressBookLoad LoadAddressBookFile(const std::string& path) {
    AddressBookLoad load;
    // Opened for reading and writing, as the dialog will rewrite it; created when missing.
    const FileBytes file = ReadFileBytes(path, 0644);
    if (file.status != FileBytes::Status::Read) {
        return load;  // a read error, like a damaged file: nothing is shown or rewritten
    }
    AddressBookRead read = ReadAddressBook(file.bytes);
    if (read.damagedRecord) {
        load.status = AddressBookLoad::Status::Damaged;
        load.damagedRecord = *read.damagedRecord;
        return load;
    }
    load.status = AddressBookLoad::Status::Loaded;
    load.entries = std::move(read.entries);
    return load;
}

bool SaveAddressBookFile(const std::string& path, std::span<const AddressBookEntry> entries) {
    const std::vector<std::uint8_t> bytes = WriteAddressBook(entries);
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) {
        return true;
    }
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace travik::session
