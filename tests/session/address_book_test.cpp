#include "session/address_book.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"

namespace travik::session {
namespace {

TEST(AddressBook, CreatedEmptyCopiedFromTheSystemOrLeftAlone) {
    test::TempDir module, system;
    // Neither: an empty file is created.
    ASSERT_TRUE(EnsureAddressBook(module.path(), system.path()));
    EXPECT_EQ(std::filesystem::file_size(module.File("IPRecord.dat")), 0u);
    // Present: left as it is even when the system has another.
    test::WriteFile(module.File("IPRecord.dat"), std::string(400, 'a'));
    test::WriteFile(system.File("IPRecord.dat"), std::string(800, 'b'));
    ASSERT_TRUE(EnsureAddressBook(module.path(), system.path()));
    EXPECT_EQ(test::ReadFile(module.File("IPRecord.dat")), std::string(400, 'a'));
    // Missing here but shipped with the system: copied.
    std::filesystem::remove(module.File("IPRecord.dat"));
    ASSERT_TRUE(EnsureAddressBook(module.path(), system.path()));
    EXPECT_EQ(test::ReadFile(module.File("IPRecord.dat")), std::string(800, 'b'));
    // A folder that can't be written fails start-up.
    EXPECT_FALSE(EnsureAddressBook("/proc/travik-no-such/", system.path() + "none/"));
}

}  // namespace
}  // namespace travik::session
