// What the widget tests share: a fresh shared record whose program folder
// holds the generated skin, bounded waits, finding the top-level windows,
// and saving screenshots for a person to look at.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QWidget>
#include <functional>
#include <string>

#include "support/fakes.h"

namespace travik::test {

// KernelTest whose program folder has the build's BMP folder.
class UiKernelTest : public KernelTest {
  protected:
    void SetUp() override;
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

// Shows `backdrop` as a loud frameless window of `color` and `size` centred on
// the screen, so that a window in front of it shows what its region cuts
// away. False when it never came on screen.
bool ShowBackdrop(QWidget& backdrop, const QColor& color, QSize size);

// The folder of the test binary (bin/), where the generated skin lies.
std::string BinaryDirectory();

}  // namespace travik::test
