// skin-gen: draws every bitmap of the program's "BMP" folder from the
// manifest, as 24-bit BMP files.
//
//   skin-gen OUTDIR [--fonts DIR] [--preview DIR] [--list]
//
// --fonts: where the DejaVu files are (default /usr/share/fonts/truetype/dejavu);
// --preview: also writes PNG pictures of every panel style in every layout,
// put together from the generated keys, for a person to look at;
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

int main(int argc, char** argv) {
    // Drawing needs no display; the same pixels on any machine with the same
    // Qt and font files.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string out, fonts = "/usr/share/fonts/truetype/dejavu", preview;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fonts" && i + 1 < argc) {
            fonts = argv[++i];
        } else if (arg == "--preview" && i + 1 < argc) {
            preview = argv[++i];
        } else if (arg == "--list") {
            list = true;
        } else if (!arg.empty() && arg[0] != '-' && out.empty()) {
            out = arg;
        } else {
            std::fprintf(stderr, "usage: skin-gen OUTDIR [--fonts DIR] [--preview DIR] [--list]\n");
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
        std::fprintf(stderr, "usage: skin-gen OUTDIR [--fonts DIR] [--preview DIR] [--list]\n");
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
        for (const auto& e : manifest) {
            const QImage image = travik::skin::Render(e);
            const QString path = QString::fromStdString(out + "/" + e.file);
            if (!image.save(path, "BMP")) {
                std::fprintf(stderr, "skin-gen: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        if (!preview.empty() && !travik::skin::WritePreviews(out, preview)) {
            std::fprintf(stderr, "skin-gen: cannot write the previews to %s\n", preview.c_str());
            return 1;
        }
    } catch (const travik::skin::RenderError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
