/*
 * Parses the mount table's text into entries and sorts each entry into the kinds a save dialog
 * offers. ParseMountTable splits the text into lines and decodes the device and mount point fields
 * through DecodeMountField. ClassifyMount then checks, in order: network types, the media folders,
 * and block devices outside the system folders.
 */
#include "core/mount_table.h"

#include <algorithm>
#include <array>
#include <span>
#include <sstream>

namespace travik {
namespace {

constexpr std::array<std::string_view, 22> kNetworkTypes = {
    "cifs",
    "smb3",
    "smbfs",
    "nfs",
    "nfs4",
    "ncpfs",
    "afs",
    "ceph",
    "glusterfs",
    "lustre",
    "coda",
    "davfs",
    "fuse.sshfs",
    "sshfs",
    "fuse.davfs2",
    "fuse.rclone",
    "fuse.s3fs",
    "fuse.glusterfs",
    "fuse.curlftpfs",
    "fuse.smbnetfs",
    "fuse.gcsfuse",
    "9p",
};

constexpr std::array<std::string_view, 3> kOpticalTypes = {"iso9660", "udf", "cd9660"};

// File systems that hold no user files even when they sit on a device.
constexpr std::array<std::string_view, 2> kReadOnlyImages = {"squashfs", "erofs"};

// Where the system keeps its own mounts.
constexpr std::array<std::string_view, 10> kSystemFolders = {
    "/proc",           "/sys",           "/dev",     "/run", "/boot", "/snap", "/etc",
    "/var/lib/docker", "/var/lib/snapd", "/var/snap"};

bool In(std::string_view value, std::span<const std::string_view> list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// True for the folder itself or a path below it: "/media/usb" is under "/media", but "/mediafiles"
// is not, because the next character must be '/'.
bool Under(std::string_view path, std::string_view folder) {
    return path == folder ||
           (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

}  // namespace

std::string DecodeMountField(std::string_view field) {
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Decodes a backslash followed by three octal digits, the first at most 3 so the value
        // fits a byte: "\040" gives 0*64+4*8+0 = 32, a blank. Any other character is copied as is.
        if (field[i] == '\\' && field.size() - i >= 4 && field[i + 1] <= '3' &&
            octal(field[i + 1]) && octal(field[i + 2]) && octal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

std::vector<MountEntry> ParseMountTable(std::string_view text) {
    std::vector<MountEntry> entries;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        // A line with fewer than three fields fails here and is dropped. The type is kept
        // undecoded.
        if (fields >> device >> mountPoint >> type) {
            entries.push_back({DecodeMountField(device), DecodeMountField(mountPoint), type});
        }
    }
    return entries;
}

MountKind ClassifyMount(const MountEntry& entry) {
    const std::string_view point = entry.mountPoint;
    // Only absolute mount points are classified further.
    if (point.empty() || point.front() != '/') {
        return MountKind::Other;
    }
    if (In(entry.type, kNetworkTypes)) {
        return MountKind::Network;
    }
    const bool media = Under(point, "/media") || Under(point, "/run/media");
    // Only mounts below the media folders count, not the folders themselves. A source that is not
    // a /dev device is Other there.
    if (media && point != "/media" && point != "/run/media") {
        if (In(entry.type, kOpticalTypes)) {
            return MountKind::Optical;
        }
        return entry.device.starts_with("/dev/") ? MountKind::Removable : MountKind::Other;
    }
    // From here on, only a /dev device counts; read-only images and the root mount are Other.
    if (!entry.device.starts_with("/dev/") || In(entry.type, kReadOnlyImages) || point == "/") {
        return MountKind::Other;
    }
    for (const std::string_view folder : kSystemFolders) {
        if (Under(point, folder)) {
            return MountKind::Other;
        }
    }
    // An optical file system mounted outside the media folders is still Optical.
    return In(entry.type, kOpticalTypes) ? MountKind::Optical : MountKind::Disk;
}

}  // namespace travik
