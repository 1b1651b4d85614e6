/*
 * Helpers for widget tests: a plain backdrop window, the test binary's folder, fixtures that link
 * the skin folder into temporary directories, and pixel probes that work in logical coordinates.
 * ProgramWorld::Enter points HOME and XDG_DATA_HOME at its own home, removes TRAVIK_ALARM_LOG,
 * resets globals and prepares the program folder. Leave resets globals again and puts each saved
 * variable back, so Enter and Leave are used in pairs.
 */
#include "ui/support/ui_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/globals.h"
#include "platform/system.h"

namespace travik::test {

bool ShowBackdrop(QWidget& backdrop, const QColor& color, QSize size) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    backdrop.setWindowFlags(Qt::FramelessWindowHint);
    backdrop.setAutoFillBackground(true);
    QPalette p = backdrop.palette();
    p.setColor(QPalette::Window, color);
    backdrop.setPalette(p);
    // Centres the backdrop on the primary screen: its top-left corner is the screen's centre minus
    // half the size.
    backdrop.setGeometry(
        QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size));
    backdrop.show();
    // Returns whether the window was exposed within QTest's default wait.
    return QTest::qWaitForWindowExposed(&backdrop);
}

std::string BinaryDirectory() {
    std::string dir = platform::ExecutableDirectory();
    // Adds a trailing slash so callers can append names directly; an empty result stays empty.
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

void UiKernelTest::SetUp() {
    KernelTest::SetUp();
    std::error_code error;
    // The skin folder is linked, not copied. A path that already exists or any other failure sets
    // `error`, and the assertion then stops SetUp.
    std::filesystem::create_directory_symlink(BinaryDirectory() + "BMP", dir.path() + "BMP", error);
    ASSERT_FALSE(error) << error.message();
}

void ProgramWorld::Enter() {
    const std::string share = home_.path() + ".local/share";
    // A null value means the variable is removed rather than set.
    const std::pair<const char*, const char*> variables[] = {
        {"HOME", home_.path().c_str()},
        {"XDG_DATA_HOME", share.c_str()},
        {"TRAVIK_ALARM_LOG", nullptr},  // it would take the log out of this world
    };
    for (const auto& [name, value] : variables) {
        const char* was = std::getenv(name);
        // Each variable's earlier value, or its absence, is saved before it is changed, so Leave
        // can restore it exactly.
        saved_.emplace_back(name, was != nullptr ? std::optional<std::string>(was) : std::nullopt);
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Globals are reset once the new environment is in place and before the program folder is set
    // up.
    ResetGlobals();
    std::error_code error;
    std::filesystem::create_directory_symlink(BinaryDirectory() + "BMP", program_.File("BMP"),
                                              error);
    ASSERT_FALSE(error) << error.message();
    std::filesystem::copy_file(BinaryDirectory() + "CtrlFile.ini", program_.File("CtrlFile.ini"),
                               error);
    ASSERT_FALSE(error) << error.message();
}

void ProgramWorld::Leave() {
    ResetGlobals();
    // Each variable gets its saved value back, and one that was absent before is unset again.
    for (const auto& [name, value] : saved_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    saved_.clear();
}

std::string ProgramWorld::AlarmLogPath() const {
    return home_.File(".local/share/travik/alarms.db");
}

bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
    return QTest::qWaitFor(done, milliseconds);
}

std::string SaveScreenshot(const QImage& image, const std::string& name) {
    QDir().mkpath(QStringLiteral(TRAVIK_SCREENSHOT_DIR));
    // Pictures of a scaled screen are kept beside the 1x ones.
    const std::string suffix = image.devicePixelRatio() > 1.0 ? "@2x" : "";
    const std::string path = std::string(TRAVIK_SCREENSHOT_DIR) + "/" + name + suffix + ".png";
    if (image.save(QString::fromStdString(path))) {
        std::printf("screenshot: %s\n", path.c_str());
    } else {
        std::printf("screenshot: could not write %s\n", path.c_str());
    }
    return path;
}

QColor At(const QImage& image, int x, int y) {
    const double dpr = image.devicePixelRatio();
    // Converts logical coordinates to device pixels: at ratio 2, logical (10, 5) reads pixel (20,
    // 10).
    return image.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
}

int GreyAt(const QImage& image, int x, int y) {
    return qGray(At(image, x, y).rgb());
}

double GreySpread(const QImage& image, const QRect& logical) {
    double sum = 0, squares = 0;
    int n = 0;
    // Samples every fourth pixel in each direction. bottom() and right() are the last row and
    // column, and the < comparison leaves them out.
    for (int y = logical.top(); y < logical.bottom(); y += 4) {
        for (int x = logical.left(); x < logical.right(); x += 4) {
            const double g = GreyAt(image, x, y);
            sum += g;
            squares += g * g;
            ++n;
        }
    }
    // A rectangle too small to hold any sample gives 0.
    if (n == 0) {
        return 0;
    }
    const double mean = sum / n;
    // Standard deviation computed as sqrt(mean of squares minus squared mean); max clamps a tiny
    // negative from rounding to 0. Example: half the samples at 0 and half at 255 give mean 127.5
    // and spread 127.5.
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

std::string ShapeFaults(const QImage& grab, const QRegion& shape, bool seeThroughOutside) {
    // Walks the logical size and reads every point through At, so a scaled grab is checked at one
    // sample per logical pixel.
    const QSize logical = grab.deviceIndependentSize().toSize();
    int faults = 0;
    std::string first;
    for (int y = 0; y < logical.height(); ++y) {
        for (int x = 0; x < logical.width(); ++x) {
            const bool inside = shape.contains(QPoint(x, y));
            const int alpha = At(grab, x, y).alpha();
            // Points inside the shape must be fully opaque; points outside must be fully
            // transparent when seeThroughOutside is set, and opaque otherwise.
            const int wanted = inside || !seeThroughOutside ? 255 : 0;
            // `faults++ == 0` is true only at the first fault, so every fault is counted but only
            // the first is described.
            if (alpha != wanted && faults++ == 0) {
                first = std::to_string(x) + "," + std::to_string(y) +
                        (inside ? " inside" : " outside") + " has alpha " + std::to_string(alpha);
            }
        }
    }
    // An empty string means the grab matches the shape.
    return faults == 0 ? std::string()
                       : std::to_string(faults) + " point(s) against the shape, first " + first;
}

}  // namespace travik::test
