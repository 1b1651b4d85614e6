#include "core/folder_tree.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/file_bytes.h"

namespace travik {
namespace {

namespace fs = std::filesystem;

std::string HomeFolder(const std::string& given) {
    if (!given.empty()) {
        return given;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) {
        return user->pw_dir;
    }
    return "/";
}

// Listing needs read and search rights, for this process's effective user.
bool Listable(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), R_OK | X_OK, AT_EACCESS) == 0;
}

// Left out only when it is there and is something else than a folder.
bool NotAFolder(const std::string& path) {
    std::error_code error;
    const auto status = fs::status(path, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

std::string Trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

FolderNode Place(FolderKind kind, std::string label, const std::string& path) {
    FolderNode node;
    node.kind = kind;
    node.label = std::move(label);
    node.path = Trimmed(path);
    node.expandable = Listable(node.path);
    return node;
}

// A share's remote name as the tree shows it: a password in a URL
// ("scheme://user:secret@host/...") is left out.
std::string ShareLabel(const std::string& device) {
    const auto scheme = device.find("://");
    if (scheme == std::string::npos) {
        return device;
    }
    const auto hostEnd = device.find('/', scheme + 3);
    const auto at = device.rfind('@', hostEnd);
    if (at == std::string::npos || at < scheme + 3) {
        return device;
    }
    const auto colon = device.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) {
        return device;
    }
    return device.substr(0, colon) + device.substr(at);
}

bool NameBefore(const std::string& a, const std::string& b) {
    const int folded = ::strcasecmp(a.c_str(), b.c_str());
    return folded != 0 ? folded < 0 : a < b;
}

}  // namespace

std::vector<FolderNode> FolderRoots(const FolderSources& sources) {
    std::vector<FolderNode> roots;
    const std::string home = Trimmed(HomeFolder(sources.home));
    roots.push_back(Place(FolderKind::Home, "Home", home));
    roots.push_back(Place(FolderKind::Root, "/", "/"));

    // One entry per mount point: a later mount hides an earlier one.
    std::map<std::string, MountEntry> byPoint;
    const FileBytes table = ReadFileBytes(sources.mountTable);
    const std::string text(table.bytes.begin(), table.bytes.end());
    for (MountEntry& entry : ParseMountTable(text)) {
        entry.mountPoint = Trimmed(entry.mountPoint);
        byPoint[entry.mountPoint] = std::move(entry);
    }

    std::vector<FolderNode> media, disks, shares;
    for (const auto& [point, entry] : byPoint) {
        if (point == home || point == "/" || NotAFolder(point)) {
            continue;
        }
        switch (ClassifyMount(entry)) {
            case MountKind::Removable:
                media.push_back(
                    Place(FolderKind::Removable, fs::path(point).filename().string(), point));
                break;
            case MountKind::Optical:
                media.push_back(
                    Place(FolderKind::Optical, fs::path(point).filename().string(), point));
                break;
            case MountKind::Disk:
                disks.push_back(Place(FolderKind::Disk, point, point));
                break;
            case MountKind::Network:
                shares.push_back(Place(FolderKind::Share, ShareLabel(entry.device), point));
                break;
            case MountKind::Other:
                break;
        }
    }
    roots.insert(roots.end(), media.begin(), media.end());
    roots.insert(roots.end(), disks.begin(), disks.end());
    if (!shares.empty()) {
        FolderNode network;
        network.kind = FolderKind::Network;
        network.label = kNetworkNeighborhood;
        network.expandable = true;
        network.children = std::move(shares);
        roots.push_back(std::move(network));
    }
    return roots;
}

std::vector<FolderNode> Subfolders(const std::string& path, bool includeHidden) {
    std::vector<FolderNode> folders;
    std::error_code error;
    fs::directory_iterator it(path, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!includeHidden && name.starts_with(".")) {
            continue;
        }
        std::error_code statError;
        if (!it->is_directory(statError)) {  // follows links to folders
            continue;
        }
        FolderNode node;
        node.label = name;
        node.path = (fs::path(path) / name).string();
        node.expandable = Listable(node.path);
        folders.push_back(std::move(node));
    }
    std::sort(folders.begin(), folders.end(), [](const FolderNode& a, const FolderNode& b) {
        return NameBefore(a.label, b.label);
    });
    return folders;
}

std::optional<FolderTrail> LocateFolder(const std::vector<FolderNode>& roots,
                                        const std::string& path) {
    const fs::path wanted = fs::path(Trimmed(path)).lexically_normal();
    std::optional<FolderTrail> best;
    std::size_t bestDepth = 0;
    auto consider = [&](std::size_t index, std::optional<std::size_t> share,
                        const std::string& rootPath) {
        if (rootPath.empty()) {
            return;
        }
        const fs::path relative = wanted.lexically_relative(rootPath);
        if (relative.empty() || *relative.begin() == "..") {
            return;
        }
        const fs::path root(rootPath);
        const auto depth = static_cast<std::size_t>(std::distance(root.begin(), root.end()));
        if (best && depth <= bestDepth) {
            return;
        }
        FolderTrail trail{index, share, {}};
        for (const auto& part : relative) {
            if (part != ".") {
                trail.below.push_back(part.string());
            }
        }
        best = std::move(trail);
        bestDepth = depth;
    };
    for (std::size_t i = 0; i < roots.size(); ++i) {
        consider(i, std::nullopt, roots[i].path);
        for (std::size_t s = 0; s < roots[i].children.size(); ++s) {
            consider(i, s, roots[i].children[s].path);
        }
    }
    return best;
}

}  // namespace travik
