// The remote-control panel of the viewer window: 65 skinned keys, children of
// the window, placed at their rectangles of the layout while the panel is
// open and shown as the panel style and the user's level allow.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

#include "controller/viewer_controller.h"

class QWidget;

namespace travik::ui {

class CVtxButton;

class RemotePanel {
  public:
    static constexpr int kSlots = 65;

    // `window` owns the keys. `pressed` gets the slot of each clicked key.
    RemotePanel(QWidget& window, std::function<void(int slot)> pressed);

    // Step 1 of a layout change: every key's images for `layout`, the turbo
    // ones for the arrows and zoom/focus keys while `turbo` is on.
    void LoadImages(int style, int layout, bool turbo);
    // The files LoadImages reads for these, to decode them ahead of time.
    static QStringList ImageFiles(int style, int layout, bool turbo);
    // Step 2: each key the controller shows at its rectangle of `layout`,
    // enabled as it says; the others hidden.
    void Place(int layout, const std::array<remote::ViewerController::PanelKey, kSlots>& keys);
    // A toggle's state (TURBO, PTZ, R.E.T.R.).
    void SetToggle(int slot, bool on);
    // Tool tips; `hint` gives a key's keyboard shortcut ("" for none).
    void SetToolTips(int style, const std::function<QString(int slot)>& hint);
    void SetToolTip(int slot, const QString& text);

    CVtxButton* Key(int slot) const { return keys_[static_cast<std::size_t>(slot)]; }

  private:
    std::array<CVtxButton*, kSlots> keys_{};
};

}  // namespace travik::ui
