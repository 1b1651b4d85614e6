// What the widget tests share: a fresh shared record whose program folder
// holds the generated skin, bounded waits, finding the top-level windows,
// and saving screenshots for a person to look at.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/fakes.h"

namespace travik::test {

// KernelTest whose program folder has the build's BMP folder.
class UiKernelTest : public KernelTest {
  protected:
    void SetUp() override;
};

// The private world of a test that runs the whole program: HOME and
// XDG_DATA_HOME in a fresh folder (so settings and the alarm log never touch
// the user's), no TRAVIK_ALARM_LOG, fresh globals, and a program folder with
// the build's skin and control file. Call Enter() from SetUp (it fails the
// test on an error) and Leave() from TearDown, after the recorder stopped.
class ProgramWorld {
  public:
    void Enter();
    void Leave();
    // The program folder, with a trailing '/'.
    const TempDir& programFolder() const { return program_; }
    // Where the program's alarm log lies in this world.
    std::string AlarmLogPath() const;

  private:
    TempDir home_;
    TempDir program_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Processes events until `done` or `milliseconds` have passed.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 5000);

// The first visible top-level widget of type T, or nullptr.
template <typename T>
T* VisibleTopLevel() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) {
            return t;
        }
    }
    return nullptr;
}

// Saves `image` as build/screenshots/NAME.png (NAME@2x.png for a picture of a
// scaled screen) and prints where.
std::string SaveScreenshot(const QImage& image, const std::string& name);

// The colour and grey level at a logical point of a grab (a scaled screen's
// grab has more pixels than the window has points).
QColor At(const QImage& image, int x, int y);
int GreyAt(const QImage& image, int x, int y);
// How much the grey level varies over a rectangle of `image` (logical
// coordinates): a live scene varies, a flat fill does not.
double GreySpread(const QImage& image, const QRect& logical);

// Checks a grab of a window (logical coordinates) against its shape: every
// point inside `shape` opaque, every point outside it fully transparent when
// `seeThroughOutside`, else opaque as well. "" when it holds, otherwise how
// many points do not and the first of them.
std::string ShapeFaults(const QImage& grab, const QRegion& shape, bool seeThroughOutside);

// Shows `backdrop` as a loud frameless window of `color` and `size` centred on
// the screen, so that a window in front of it shows what its region cuts
// away. False when it never came on screen.
bool ShowBackdrop(QWidget& backdrop, const QColor& color, QSize size);

// The folder of the test binary (bin/), where the generated skin lies.
std::string BinaryDirectory();

}  // namespace travik::test
