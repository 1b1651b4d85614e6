// A temporary folder tree and a mount table naming places inside it, for the
// folder browser's tests: home with a few folders, a disk, and a cifs share.
#pragma once

#include <QTreeWidget>
#include <filesystem>
#include <string>

#include "core/folder_tree.h"
#include "support/fakes.h"

namespace travik::test {

class FolderBrowserFixture {
  public:
    FolderBrowserFixture() {
        namespace fs = std::filesystem;
        for (const char* folder :
             {"home/Videos/2024/January", "home/Videos/2025", "home/Empty", "home/Pictures",
              "home/.cache", "disk/recordings", "nas/cam1", "nas/cam2"}) {
            fs::create_directories(tree.File(folder));
        }
        WriteFile(tree.File("home/notes.txt"), "not a folder");
        std::string table = ReadFile(std::string(TRAVIK_TEST_DATA_DIR) + "/mounts_browser.txt");
        const std::string marker = "@TREE@";
        const std::string root = Trimmed(tree.path());
        for (auto at = table.find(marker); at != std::string::npos; at = table.find(marker)) {
            table.replace(at, marker.size(), root);
        }
        WriteFile(tree.File("mounts"), table);
    }

    FolderSources Sources() const { return {tree.File("mounts"), tree.File("home")}; }
    std::string Path(const std::string& below) const { return Trimmed(tree.File(below)); }

    static std::string Trimmed(std::string path) {
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        return path;
    }

    TempDir tree;
};

// The item of `tree` labelled `label` among the children of `parent` (the
// top level when null).
inline QTreeWidgetItem* ItemNamed(QTreeWidget* tree, QTreeWidgetItem* parent,
                                  const QString& label) {
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
        if (item->text(0) == label) {
            return item;
        }
    }
    return nullptr;
}

}  // namespace travik::test
