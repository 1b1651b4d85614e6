// The picture adjustment dialog (button 1124): brightness, contrast and
// saturation as sliders 0..100 with number boxes; Default, OK, Cancel.
#pragma once

#include <QDialog>
#include <array>

#include "config/picture_adjust.h"
#include "remote/command_runner.h"

class QSlider;
class QSpinBox;
class QPushButton;

namespace travik::dialogs::config {

// Reads the recorder's values (4030 or 4021 and no dialog when that fails:
// OK would otherwise send values the user never saw) and runs the dialog.
void RunPictureAdjustment(QWidget* parent);
// The dialog on values read already; OK's command goes through `runner`.
void RunPictureAdjustment(QWidget* parent, const travik::config::SliderPositions& opened,
                          remote::CommandRunner runner);

class CPictureAdjustDialog : public QDialog {
  public:
    // The sliders' object names: "brightness", "contrast", "saturation".
    explicit CPictureAdjustDialog(const travik::config::SliderPositions& opened,
                                  QWidget* parent = nullptr);

    travik::config::SliderPositions Positions() const;
    void SetPositions(const travik::config::SliderPositions& positions);
    // OK's command runs through `runner` (in place without one); the dialog
    // takes no input while it runs.
    void SetRunner(remote::CommandRunner runner) { runner_ = std::move(runner); }

  private:
    void OnOk();

    std::array<QSlider*, 3> sliders_{};
    std::array<QSpinBox*, 3> boxes_{};
    remote::CommandRunner runner_;
};

}  // namespace travik::dialogs::config
