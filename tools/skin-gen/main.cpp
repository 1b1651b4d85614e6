// skin-gen: draws every bitmap of the program's "BMP" folder from the
// manifest, as 24-bit BMP files, each also at twice the size ("@2x").
//
//   skin-gen OUTDIR [--fonts DIR] [--preview DIR] [--icons DIR] [--list]
//
// --fonts: where the DejaVu files are (default /usr/share/fonts/truetype/dejavu);
// --preview: also writes PNG pictures of every panel style in every layout,
// put together from the generated keys, for a person to look at;
// --icons: also writes the desktop icons as an icon theme's folders,
// DIR/NxN/apps/travik.png, travik-player.png and
// DIR/NxN/mimetypes/application-x-travik-record.png;
// --list: prints "name width height" for every entry instead of drawing.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <string>

#include "manifest.h"
#include "paint_kit.h"
#include "preview.h"
#include "render.h"

namespace {

constexpr const char* kUsage =
    "usage: skin-gen OUTDIR [--fonts DIR] [--preview DIR] [--icons DIR] [--list]\n";

bool WriteIcons(const std::string& directory) {
    struct Icon {
        const char* folder;
        const char* name;
        bool player;
    };
    constexpr Icon kIcons[] = {{"apps", "travik", false},
                               {"apps", "travik-player", true},
                               {"mimetypes", "application-x-travik-record", true}};
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        for (const Icon& icon : kIcons) {
            const QString folder =
                QString::fromStdString(directory) + QString("/%1x%1/").arg(side) + icon.folder;
            if (!QDir().mkpath(folder) || !travik::skin::DesktopIcon(side, icon.player)
                                               .save(folder + "/" + icon.name + ".png", "PNG")) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs no display; the same pixels on any machine with the same
    // Qt and font files.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string out, fonts = "/usr/share/fonts/truetype/dejavu", preview, icons;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fonts" && i + 1 < argc) {
            fonts = argv[++i];
        } else if (arg == "--preview" && i + 1 < argc) {
            preview = argv[++i];
        } else if (arg == "--icons" && i + 1 < argc) {
            icons = argv[++i];
        } else if (arg == "--list") {
            list = true;
        } else if (!arg.empty() && arg[0] != '-' && out.empty()) {
            out = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    const auto manifest = travik::skin::BuildManifest();
    if (list) {
        for (const auto& e : manifest) {
            std::printf("%s %d %d\n", e.file.c_str(), e.width, e.height);
        }
        return 0;
    }
    if (out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    QGuiApplication app(argc, argv);
    std::string missing;
    if (!travik::skin::LoadFonts(fonts, missing)) {
        std::fprintf(stderr, "skin-gen: cannot read %s (fonts-dejavu-core, fonts-dejavu-extra)\n",
                     missing.c_str());
        return 1;
    }
    if (!QDir().mkpath(QString::fromStdString(out))) {
        std::fprintf(stderr, "skin-gen: cannot create %s\n", out.c_str());
        return 1;
    }
    try {
        // Every picture also at twice the size, for screens of twice the
        // density ("name@2x.bmp").
        for (const auto& e : manifest) {
            for (int scale : {1, 2}) {
                const QImage image = travik::skin::Render(e, scale);
                const QString path =
                    QString::fromStdString(out + "/" + travik::skin::ScaledFileName(e.file, scale));
                if (!image.save(path, "BMP")) {
                    std::fprintf(stderr, "skin-gen: cannot write %s\n", qPrintable(path));
                    return 1;
                }
            }
        }
        if (!preview.empty() && !travik::skin::WritePreviews(out, preview)) {
            std::fprintf(stderr, "skin-gen: cannot write the previews to %s\n", preview.c_str());
            return 1;
        }
        if (!icons.empty() && !WriteIcons(icons)) {
            std::fprintf(stderr, "skin-gen: cannot write the icons to %s\n", icons.c_str());
            return 1;
        }
    } catch (const travik::skin::RenderError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
