/*
 * Checks the mount table reader: splitting lines into device, mount point and type, decoding octal
 * escapes, and sorting each entry into the kinds a user could save files to.
 */
#include "core/mount_table.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace travik {
namespace {

TEST(MountTable, LinesFieldsAndEscapes) {
    // A line with fewer than three fields and an empty line are skipped. \040, \134 and \011
    // decode to space, backslash and tab.
    const auto entries = ParseMountTable(
        "/dev/sdc1 /media/u/USB\\040STICK vfat rw 0 0\n"
        "short line\n"
        "\n"
        "//nas/a\\134b /mnt/tab\\011here cifs rw 0 0");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (MountEntry{"/dev/sdc1", "/media/u/USB STICK", "vfat"}));
    EXPECT_EQ(entries[1], (MountEntry{"//nas/a\\b", "/mnt/tab\there", "cifs"}));
    // Not an escape: kept as written.
    EXPECT_EQ(DecodeMountField("a\\9b\\04"), "a\\9b\\04");
}

TEST(MountTable, WhatAUserWouldSaveTo) {
    struct Case {
        MountEntry entry;
        MountKind kind;
    };
    // Devices under /media or /run/media are removable, /dev/sr0 with iso9660 is optical, and
    // cifs, nfs4 and sshfs are network. Other disk mount points are Disk. System, tmpfs, squashfs,
    // boot, overlay, gvfs and file mounts are Other.
    const Case cases[] = {
        {{"/dev/sdb1", "/data", "xfs"}, MountKind::Disk},
        {{"/dev/nvme0n1p3", "/home", "ext4"}, MountKind::Disk},
        {{"/dev/sdc1", "/media/u/STICK", "vfat"}, MountKind::Removable},
        {{"/dev/sdd1", "/run/media/u/DISK", "exfat"}, MountKind::Removable},
        {{"/dev/sr0", "/media/u/DVD", "iso9660"}, MountKind::Optical},
        {{"//nas/public", "/mnt/nas", "cifs"}, MountKind::Network},
        {{"server:/export", "/mnt/export", "nfs4"}, MountKind::Network},
        {{"u@h:/srv", "/home/u/remote", "fuse.sshfs"}, MountKind::Network},
        {{"/dev/nvme0n1p2", "/", "ext4"}, MountKind::Other},  // listed on its own
        {{"proc", "/proc", "proc"}, MountKind::Other},
        {{"sysfs", "/sys", "sysfs"}, MountKind::Other},
        {{"tmpfs", "/run/user/1000", "tmpfs"}, MountKind::Other},
        {{"tmpfs", "/media/u/ram", "tmpfs"}, MountKind::Other},
        {{"/dev/loop3", "/snap/core22/1", "squashfs"}, MountKind::Other},
        {{"/dev/loop4", "/opt/app", "squashfs"}, MountKind::Other},
        {{"/dev/nvme0n1p1", "/boot/efi", "vfat"}, MountKind::Other},
        {{"/dev/sda1", "/etc/hosts", "ext4"}, MountKind::Other},
        {{"overlay", "/var/lib/docker/x/merged", "overlay"}, MountKind::Other},
        {{"gvfsd-fuse", "/run/user/1000/gvfs", "fuse.gvfsd-fuse"}, MountKind::Other},
        {{"/dev/sde1", "/runner", "ext4"}, MountKind::Disk},  // not under /run
    };
    for (const auto& c : cases) {
        // The mount point names the failing case.
        EXPECT_EQ(ClassifyMount(c.entry), c.kind) << c.entry.mountPoint;
    }
}

}  // namespace
}  // namespace travik
