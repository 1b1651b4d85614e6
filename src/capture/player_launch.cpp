/*
 * Finds the regular ".vsr" file of a folder with the latest modification time. It launches the
 * record player through posix_spawn with a plain argument vector, in its own process group with
 * default signal handling. A detached thread reaps the child when it ends. The caller combines the
 * scan and the launch, and picks the program path.
 */
#include "capture/player_launch.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "capture/record_names.h"

extern char** environ;

namespace travik::capture {
namespace {

bool IsRecordName(const std::string& name) {
    // At least one character must come before the extension, so a file named just ".vsr" is
    // skipped.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".vsr") == 0;
}

}  // namespace

std::optional<std::string> NewestRecordFile(const std::string& folder) {
    // An empty folder name is read as the current directory.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> newest;
    timespec newestTime{};
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsRecordName(name)) {
            continue;
        }
        const std::string path = InFolder(folder, name);
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        const timespec t = info.st_mtim;
        // Equal seconds are settled by nanoseconds; on a full tie the entry readdir returned first
        // stays.
        if (!newest || t.tv_sec > newestTime.tv_sec ||
            (t.tv_sec == newestTime.tv_sec && t.tv_nsec > newestTime.tv_nsec)) {
            newest = path;
            newestTime = t;
        }
    }
    ::closedir(dir);
    return newest;
}

bool StartPlayer(const std::string& program, const std::optional<std::string>& file) {
    std::vector<std::string> args = {program};
    if (file) {
        args.push_back(*file);
    }
    std::vector<char*> argv;
    for (auto& arg : args) {
        // argv points into the strings of args, so args must live until posix_spawn returns.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, and none of this program's blocked or ignored
    // signals: Ctrl-C in the player's terminal ends the player only.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // This is posix_spawn, not posix_spawnp, so `program` must be a path: PATH is not searched.
    // With no file actions, the child inherits the open descriptors that lack close-on-exec.
    const int rc = ::posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        return false;
    }
    // Collected when it ends, so that no finished player lingers as a zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

std::string PlayerProgram(const std::string& moduleDirectory) {
    // moduleDirectory must end with its separator; nothing is inserted between the two parts.
    return moduleDirectory + "TravikPlayer";
}

}  // namespace travik::capture
