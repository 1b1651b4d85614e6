/*
 * Checks how the folder tree builds its top level from a mount table and a home folder, lists
 * subfolders on demand, and finds the root, share and path segments for a stored folder. Tests
 * feed either a prepared mount table from the test data folder or one written into a temporary
 * folder. This keeps the results independent of the machine's own mounts.
 */
#include "core/folder_tree.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"

namespace travik {
namespace {

namespace fs = std::filesystem;

const std::string kDesktopMounts = std::string(TRAVIK_TEST_DATA_DIR) + "/mounts_desktop.txt";

struct Shown {
    FolderKind kind;
    std::string label, path;
    bool operator==(const Shown&) const = default;
};
// Reduces nodes to kind, label and path, so a whole list compares in one expectation.
std::vector<Shown> Show(const std::vector<FolderNode>& nodes) {
    std::vector<Shown> shown;
    for (const auto& n : nodes) {
        shown.push_back({n.kind, n.label, n.path});
    }
    return shown;
}

TEST(FolderTree, TopLevelFromTheMountTable) {
    test::TempDir home;
    const auto roots = FolderRoots({kDesktopMounts, home.path()});
    // The temporary folder's path ends in a separator, which the home root does not keep.
    const std::string homePath = home.path().substr(0, home.path().size() - 1);
    using K = FolderKind;
    // The order is home, root, removable, optical, then disks, then one Network Neighborhood with
    // an empty path that holds the shares.
    EXPECT_EQ(Show(roots), (std::vector<Shown>{
                               {K::Home, "Home", homePath},
                               {K::Root, "/", "/"},
                               {K::Removable, "USB STICK", "/media/user/USB STICK"},
                               {K::Optical, "DVD", "/run/media/user/DVD"},
                               {K::Disk, "/data", "/data"},
                               {K::Disk, "/home", "/home"},
                               {K::Network, "Network Neighborhood", ""},
                           }));
    EXPECT_TRUE(roots[0].expandable);
    EXPECT_EQ(Show(roots.back().children),
              (std::vector<Shown>{{K::Share, "user@host:/srv", "/home/user/remote"},
                                  {K::Share, "server:/export", "/mnt/export"},
                                  // the password of the URL is not shown
                                  {K::Share, "curlftpfs#ftp://cam@ftp.example/pub", "/mnt/ftp"},
                                  {K::Share, "//nas/public", "/mnt/nas"}}));
}

TEST(FolderTree, NoSharesNoNetworkNeighborhoodAndBoundFilesLeftOut) {
    test::TempDir dir;
    test::WriteFile(dir.File("file"), "x");
    fs::create_directory(dir.File("disk"));
    // Adds a mount on a plain file and a disk whose mount point is written with a trailing slash.
    test::WriteFile(dir.File("mounts"),
                    "/dev/sda1 / ext4 rw 0 0\n"
                    "/dev/sda1 " +
                        dir.File("file") +
                        " ext4 rw 0 0\n"
                        "/dev/sdb1 " +
                        dir.File("disk") + "/ ext4 rw 0 0\n");
    const auto roots = FolderRoots({dir.File("mounts"), dir.path()});
    // Home, root and the disk remain: the file mount is left out, and the root line adds no second
    // root.
    ASSERT_EQ(roots.size(), 3u);
    // The trailing slash is dropped from the stored path.
    EXPECT_EQ(roots[2].path, dir.File("disk"));
    EXPECT_TRUE(roots[2].expandable);
    for (const auto& root : roots) {
        EXPECT_NE(root.kind, FolderKind::Network);
    }
    // An unreadable table still gives home and the root.
    EXPECT_EQ(FolderRoots({dir.File("no-such-table"), dir.path()}).size(), 2u);
}

TEST(FolderTree, SubfoldersListedLazilyUnreadableOnesClosed) {
    test::TempDir tree;
    // A hidden folder, a plain file, a symlink to a folder and a folder without permissions cover
    // what is listed and what can be opened.
    for (const char* folder : {"b", "A", "c/deeper", ".hidden", "locked"}) {
        fs::create_directories(tree.File(folder));
    }
    test::WriteFile(tree.File("file.txt"), "not a folder");
    fs::create_directory_symlink(tree.File("A"), tree.File("link"));
    fs::permissions(tree.File("locked"), fs::perms::none);
    fs::permissions(tree.path(), fs::perms::all);

    // Runs without privileges, so the locked folder really is unreadable. The outcome is gathered
    // inside and asserted afterwards.
    const bool asExpected = test::AsUnprivilegedUser([&] {
        const auto folders = Subfolders(tree.path());
        std::vector<std::string> names;
        std::vector<bool> open;
        for (const auto& f : folders) {
            names.push_back(f.label);
            open.push_back(f.expandable);
        }
        // Hidden folders and files are left out and the symlink is kept. The locked folder is
        // listed but not expandable.
        return names == std::vector<std::string>{"A", "b", "c", "link", "locked"} &&
               open == std::vector<bool>{true, true, true, true, false} &&
               folders[2].path == tree.File("c") &&
               // Expanding the locked folder gives nothing, and no error.
               Subfolders(tree.File("locked")).empty() && Subfolders(tree.File("c")).size() == 1 &&
               Subfolders(tree.File("b")).empty();
    });
    EXPECT_TRUE(asExpected);
    // Passing true includes hidden folders, and .hidden sorts first.
    EXPECT_EQ(Subfolders(tree.path(), true).front().label, ".hidden");
    EXPECT_TRUE(Subfolders(tree.File("no-such-folder")).empty());
    // Permissions are given back so the temporary folder can be removed.
    fs::permissions(tree.File("locked"), fs::perms::owner_all);
}

TEST(FolderTree, APathIsFoundUnderTheDeepestEntry) {
    const auto roots = FolderRoots({kDesktopMounts, "/home/user"});
    // Home wins over /home and / because it matches more of the path. The trailing slash adds no
    // empty segment.
    auto trail = LocateFolder(roots, "/home/user/videos/2024/");
    ASSERT_TRUE(trail);
    EXPECT_EQ(trail->root, 0u);  // home, not /home or /
    EXPECT_EQ(trail->below, (std::vector<std::string>{"videos", "2024"}));

    // The share mounted at /home/user/remote is deeper than home, so the network root and its
    // share 0 are chosen.
    trail = LocateFolder(roots, "/home/user/remote/cam");
    ASSERT_TRUE(trail);
    EXPECT_EQ(roots[trail->root].kind, FolderKind::Network);
    EXPECT_EQ(trail->share, 0u);
    EXPECT_EQ(trail->below, std::vector<std::string>{"cam"});

    // With no deeper match, the / entry at index 1 takes the path.
    trail = LocateFolder(roots, "/var/tmp");
    ASSERT_TRUE(trail);
    EXPECT_EQ(trail->root, 1u);
    EXPECT_EQ(LocateFolder(roots, "/data")->below, std::vector<std::string>{});
}

}  // namespace
}  // namespace travik
