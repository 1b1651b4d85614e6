/*
 * Checks three things. First, the locale-to-language-id table. Second, how the desktop and profile
 * paths follow HOME and the user-dirs file. Third, free-space lookup for existing and missing
 * folders.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/fakes.h"
#include "support/process_state.h"

namespace travik::platform {
namespace {

TEST(Language, LocaleMapsToWindowsLanguageId) {
    struct Case {
        const char* locale;
        std::uint16_t id;
    } cases[] = {
        {"en_US.UTF-8", 1033}, {"fr_FR.UTF-8", 1036},
        {"fr_BE", 2060},       {"fr_CA.UTF-8@x", 3084},
        {"fr_CH", 4108},       {"fr_LU", 5132},
        {"de_DE", 1031},       {"de_CH", 2055},
        {"de_AT", 3079},       {"de_LU", 4103},
        {"de_LI", 5127},       {"ja_JP.UTF-8", 1041},
        {"ko_KR", 1042},       {"zh_TW", 1028},
        {"ru_RU", 1049},       {"C", 1033},
        {"POSIX", 1033},       {"", 1033},
    };
    // Encoding and @ suffixes leave the id unchanged, and C and POSIX give the same id as en_US.
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageIdFromLocale(c.locale), c.id) << c.locale;
    }
}

TEST(Desktop, FromUserDirsElseHomeDesktop) {
    test::TempDir home;
    test::ScopedEnv homeVariable("HOME", home.path());  // both given back afterwards
    // Unset, so the lookups fall back to the .config folder under HOME.
    const test::ScopedEnv configHome("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(DesktopDirectory(), home.path() + "/Desktop");

    MakeDirectories(home.File(".config"));
    // The comment line is skipped, and $HOME in the value is expanded.
    test::WriteFile(home.File(".config/user-dirs.dirs"),
                    "# comment\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(DesktopDirectory(), home.path() + "/Bureau");
    EXPECT_EQ(ApplicationProfilePath(), home.path() + "/.config/Video web server/profile.ini");

    homeVariable.Set(std::nullopt);
    // Without HOME there is no fallback at all.
    EXPECT_FALSE(DesktopDirectory().has_value());
}

TEST(Disk, FreeBytesOfAnExistingFolderAndNothingForAMissingOne) {
    test::TempDir dir;
    auto free = FreeDiskBytes(dir.path());
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0u);
    // A missing path gives no value rather than the free space of the nearest existing parent.
    EXPECT_FALSE(FreeDiskBytes(dir.File("missing/deeper")).has_value());
}

}  // namespace
}  // namespace travik::platform
