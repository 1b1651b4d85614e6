// The destination folder browser's tree, without the widget: the places at
// the top (home, the root, removable media, other disks, and "Network
// Neighborhood" with the mounted network shares), and the sub-folders of a
// folder, listed only when it is expanded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/mount_table.h"

namespace travik {

inline constexpr const char* kNetworkNeighborhood = "Network Neighborhood";

enum class FolderKind { Home, Root, Removable, Optical, Disk, Network, Share, Folder };

struct FolderNode {
    FolderKind kind = FolderKind::Folder;
    std::string label;  // what the tree shows
    std::string path;   // what choosing it returns; empty for "Network Neighborhood"
    // The user may list it: folders this user can't read are shown, but closed.
    bool expandable = false;
    // "Network Neighborhood" only: its shares, known from the mount table.
    std::vector<FolderNode> children;
};

struct FolderSources {
    std::string mountTable = kDefaultMountTable;
    std::string home;  // empty: $HOME, else the user database
};

// The top level: home, "/", removable and optical media, other disks (each
// in mount point order), then "Network Neighborhood" when any share is
// mounted. A mount point that is not a folder (a bound file) is left out.
std::vector<FolderNode> FolderRoots(const FolderSources& sources = {});

// The sub-folders of `path` in name order, hidden ones (".name") only when
// asked; nothing when it can't be listed. Never reports an error.
std::vector<FolderNode> Subfolders(const std::string& path, bool includeHidden = false);

// Where `path` lies in the tree: the top-level entry holding it (the
// deepest), and the folder names below it, for a dialog that opens on it.
struct FolderTrail {
    std::size_t root = 0;              // index into the top level
    std::optional<std::size_t> share;  // under "Network Neighborhood": which share
    std::vector<std::string> below;    // folder names below that entry
};
std::optional<FolderTrail> LocateFolder(const std::vector<FolderNode>& roots,
                                        const std::string& path);

}  // namespace travik
