#include "session/address_book.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace travik::session {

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

}  // namespace travik::session
