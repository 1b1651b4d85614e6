// The mount table (/proc/self/mounts) and what a user would save to: disks,
// removable media and network shares, told apart from the kernel's own file
// systems.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace travik {

inline constexpr const char* kDefaultMountTable = "/proc/self/mounts";

struct MountEntry {
    std::string device;      // "/dev/sda1", "//nas/share", "server:/export", "proc"
    std::string mountPoint;  // with the table's octal escapes decoded
    std::string type;        // "ext4", "cifs", "fuse.sshfs", ...
    bool operator==(const MountEntry&) const = default;
};

// One entry per well-formed line (device, mount point, type, ...), in table
// order; other lines are skipped.
std::vector<MountEntry> ParseMountTable(std::string_view text);

// "\040", "\011", "\012" and "\134" back to a blank, a tab, a line break and a
// backslash.
std::string DecodeMountField(std::string_view field);

enum class MountKind {
    Other,      // the kernel's own (proc, sysfs, tmpfs, ...), system folders, snaps
    Disk,       // a block device mounted outside the system folders
    Removable,  // under /media or /run/media
    Optical,    // a CD or DVD file system
    Network,    // a network share (cifs, nfs, sshfs, ...)
};

MountKind ClassifyMount(const MountEntry& entry);

}  // namespace travik
