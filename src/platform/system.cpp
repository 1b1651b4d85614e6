/*
 * Answers questions about the host from environment variables, the XDG user-dirs file, /proc and
 * system calls. Home and ConfigHome feed the desktop, profile and user-files paths, and a missing
 * HOME makes those fall back or give nothing. The language id comes from the first set locale
 * variable matched against a fixed table, and the local address from resolving the host's own
 * name.
 */
#include "platform/system.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/host_lookup.h"

namespace travik::platform {
namespace {

std::optional<std::string> Home() {
    // An empty HOME counts as unset, so no path is ever built on a bare leading slash.
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        return std::nullopt;
    }
    return std::string(home);
}

// XDG_CONFIG_HOME, else $HOME/.config; nothing when neither is known.
std::optional<std::string> ConfigHome() {
    // A set but empty XDG_CONFIG_HOME is skipped, as for HOME.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && *configHome) {
        return std::string(configHome);
    }
    if (auto home = Home()) {
        return *home + "/.config";
    }
    return std::nullopt;
}

// XDG_DESKTOP_DIR="$HOME/Desktop" from user-dirs.dirs.
std::optional<std::string> DesktopFromUserDirs(const std::string& home) {
    const std::string file = ConfigHome().value_or(home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
    // A missing or unreadable file ends the loop at once, giving nothing. Only lines beginning
    // with the key itself count, and the first one yielding an absolute path wins.
    while (std::getline(in, line)) {
        if (line.rfind(kKey, 0) != 0) {
            continue;
        }
        std::string value = line.substr(kKey.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // Only a leading $HOME is expanded: "$HOME/Desktop" becomes home + "/Desktop". A value
        // left relative is refused below.
        if (value.rfind("$HOME", 0) == 0) {
            value = home + value.substr(5);
        }
        if (!value.empty() && value.front() == '/') {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string ExecutableDirectory() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        // Without /proc the current directory stands in, still with the trailing slash.
        return "./";
    }
    return exe.parent_path().string() + "/";
}

std::optional<std::string> DesktopDirectory() {
    auto home = Home();
    if (!home) {
        return std::nullopt;
    }
    if (auto desktop = DesktopFromUserDirs(*home)) {
        return desktop;
    }
    return *home + "/Desktop";
}

std::optional<std::string> ApplicationProfilePath() {
    const auto base = ConfigHome();
    if (!base) {
        return std::nullopt;
    }
    return *base + "/Video web server/profile.ini";
}

std::string UserFilesDirectory(const std::string& programDirectory) {
    if (::access(programDirectory.c_str(), W_OK) == 0) {
        return programDirectory;
    }
    // An installed copy: the program's folder belongs to the system.
    const auto base = ConfigHome();
    if (!base) {
        return programDirectory;
    }
    const std::string own = (std::filesystem::path(*base) / "travik").lexically_normal().string();
    std::error_code error;
    // Its error is ignored; the mkdir and access checks below decide.
    std::filesystem::create_directories(*base, error);
    // Settings hold the last server and user name: the folder is the user's alone.
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
        return programDirectory;
    }
    // An existing folder keeps whatever mode it has. This check only makes sure it can be written.
    if (::access(own.c_str(), W_OK) != 0) {
        return programDirectory;
    }
    return own + "/";
}

std::optional<std::uint64_t> FreeDiskBytes(const std::string& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // Blocks free to unprivileged users times the fragment size, e.g. 1000 × 4096 = 4096000 bytes.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::uint16_t LanguageIdFromLocale(const std::string& locale) {
    // "fr_CA.UTF-8@euro" -> language "fr", territory "CA".
    std::string_view text = locale;
    text = text.substr(0, text.find_first_of(".@"));
    const auto underscore = text.find('_');
    const std::string_view language = text.substr(0, underscore);
    const std::string_view territory =
        underscore == std::string_view::npos ? std::string_view() : text.substr(underscore + 1);

    struct Entry {
        std::string_view language, territory;
        std::uint16_t id;
    };
    // Order matters: the first entry whose language matches and whose territory is empty or equal
    // wins, so each language's catch-all comes after its territories. "de_BE" falls through to the
    // plain "de" entry, 1031.
    static constexpr std::array<Entry, 26> kTable = {{
        {"en", "US", 1033}, {"en", "GB", 2057}, {"en", "", 1033},   {"fr", "FR", 1036},
        {"fr", "BE", 2060}, {"fr", "CA", 3084}, {"fr", "CH", 4108}, {"fr", "LU", 5132},
        {"fr", "", 1036},   {"de", "DE", 1031}, {"de", "CH", 2055}, {"de", "AT", 3079},
        {"de", "LU", 4103}, {"de", "LI", 5127}, {"de", "", 1031},   {"ja", "", 1041},
        {"ko", "", 1042},   {"zh", "TW", 1028}, {"zh", "HK", 3076}, {"zh", "CN", 2052},
        {"zh", "", 2052},   {"ru", "", 1049},   {"it", "", 1040},   {"es", "", 3082},
        {"nl", "", 1043},   {"pt", "", 2070},
    }};
    for (const auto& e : kTable) {
        if (e.language == language && (e.territory.empty() || e.territory == territory)) {
            return e.id;
        }
    }
    // Unknown languages, and locales such as "C" or "POSIX", land here.
    return 1033;
}

std::uint16_t SystemLanguageId() {
    // Checked in POSIX precedence. An empty variable is passed over, not taken as the answer.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return LanguageIdFromLocale(value);
        }
    }
    return 1033;
}

bool SimdLineDoublerAvailable() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}

bool MakeDirectories(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // Asks afterwards rather than trusting create_directories, so an already existing folder
    // counts as success.
    return std::filesystem::is_directory(path, error);
}

std::string LocalHostAddress() {
    char name[200] = {};
    // Passing one byte less keeps the zeroed last byte as a terminator even when the name is
    // truncated.
    if (::gethostname(name, sizeof name - 1) != 0) {
        return "";
    }
    const auto address = LookUpIPv4(name);
    if (!address) {
        return "";
    }
    // The looked-up value is in network order (the socket code stores it straight into sin_addr),
    // so its bytes in memory are the octets first to last.
    const auto* octets = reinterpret_cast<const unsigned char*>(&*address);
    return std::to_string(octets[0]) + "." + std::to_string(octets[1]) + "." +
           std::to_string(octets[2]) + "." + std::to_string(octets[3]);
}

}  // namespace travik::platform
