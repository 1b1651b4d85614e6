/*
 * Turns skin bitmap names into paths in the skin folder under the module directory, and loads
 * them. Loading is either plain or through the screen cache. On a scaled screen the cache's
 * decoder first tries a twice-density "@2x" file and falls back to the plain one.
 */
#include "widgets/skin.h"

#include <QGuiApplication>
#include <string>

#include "core/app_kernel_object.h"
#include "platform/system.h"
#include "widgets/skin_image_cache.h"
#include "widgets/skin_names.h"

namespace travik::ui {

QString SkinFile(std::string_view name) {
    // The string table keeps the "BMP\" of the original names.
    if (const auto slash = name.find_last_of("\\/"); slash != std::string_view::npos) {
        // Only the part after the last slash of either kind is kept, so "BMP\login_ok.bmp" becomes
        // "login_ok.bmp" and kSkinFolder supplies the folder.
        name.remove_prefix(slash + 1);
    }
    // The kernel object's module directory is used when that object exists, else the executable's
    // directory. An empty directory gives the relative path "BMP/name".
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

QImage LoadImageForScreen(const QString& path) {
    return SkinImageCache::ForScreen().Get(path);
}

QImage DecodeImageForScreen(const QString& path) {
    if (qApp != nullptr && qApp->devicePixelRatio() > 1.0) {
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (dot > slash) {
            QImage large(path.left(dot) + QStringLiteral("@2x") + path.mid(dot));
            if (!large.isNull()) {
                // Twice the density makes Qt paint the image at half its pixel size, the same size
                // as the plain file.
                large.setDevicePixelRatio(2.0);
                return large;
            }
        }
    }
    return QImage(path);
}

QImage LoadSkinImageForScreen(std::string_view name) {
    return LoadImageForScreen(SkinFile(name));
}

}  // namespace travik::ui
