/*
 * Builds the full path of a skin bitmap in the skin folder beside the program and loads it as a Qt
 * image; LoadSkinImage only wraps SkinFile.
 */
#include "ui/skin.h"

#include <string>

#include "core/app_kernel_object.h"
#include "platform/system.h"
#include "ui/skin_names.h"

namespace travik::ui {

QString SkinFile(std::string_view name) {
    // The string table keeps the "BMP\" of the original names.
    if (const auto slash = name.find_last_of("\\/"); slash != std::string_view::npos) {
        // Keeps only what follows the last slash or backslash, so "BMP\login_ok.bmp" becomes
        // "login_ok.bmp".
        name.remove_prefix(slash + 1);
    }
    std::string directory = g_lpAppKernelObject ? g_lpAppKernelObject->s_ModuleDirectory
                                                : platform::ExecutableDirectory();
    if (!directory.empty() && directory.back() != '/') {
        directory += '/';
    }
    return QString::fromStdString(directory + std::string(kSkinFolder) + "/" + std::string(name));
}

QImage LoadSkinImage(std::string_view name) {
    return QImage(SkinFile(name));
}

}  // namespace travik::ui
