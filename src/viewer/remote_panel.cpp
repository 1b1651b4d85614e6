/*
 * Creates one CVtxButton per slot as hidden children of the window, and each click reports that
 * key's slot through `pressed`. A layout change runs LoadImages and then Place. LoadImages gives
 * toggle slots four images and the other slots a normal and mouse-over pair, using the turbo pair
 * while turbo is on for slots that have one. Place then positions, enables and shows or hides each
 * key as the controller's list says. ImageFiles repeats LoadImages' choice of files so the same
 * files can be decoded ahead, and the two must stay in step.
 */
#include "viewer/remote_panel.h"

#include <QStringList>
#include <QWidget>

#include "resources/string_table.h"
#include "rules/panel_table.h"
#include "widgets/skin.h"
#include "widgets/vtx_button.h"

namespace travik::ui {
namespace {

// Keys that take the turbo images while TURBO is on: the arrows and the zoom
// and focus keys.
bool HasTurboImages(int slot) {
    // A slot has turbo images only when its table entry names a turbo base, so with an empty base
    // TURBO leaves the normal pair in use. The slot index is not checked: callers pass
    // 0..kSlots-1.
    return !kPanelSlots[static_cast<std::size_t>(slot)].turboBase.empty();
}

// Resolves the slot's image name for the layout through the skin.
QString SlotFile(int slot, int layout, SlotImage image) {
    return SkinFile(SlotImageName(kPanelSlots[static_cast<std::size_t>(slot)], layout, image));
}

}  // namespace

RemotePanel::RemotePanel(QWidget& window, std::function<void(int slot)> pressed) {
    for (int slot = 0; slot < kSlots; ++slot) {
        auto* key = new CVtxButton(&window);
        // The object name is the slot's command id as a decimal string.
        key->setObjectName(QString::number(SlotCommandId(slot)));
        // Stays hidden until Place shows it for a layout.
        key->hide();
        // The lambda holds its own copies of `pressed` and `slot`, so each key reports its own
        // slot. With the key as context object, the connection goes away with the key.
        QObject::connect(key, &CVtxButton::clicked, key, [pressed, slot] { pressed(slot); });
        keys_[static_cast<std::size_t>(slot)] = key;
    }
}

QStringList RemotePanel::ImageFiles(int style, int layout, bool turbo) {
    QStringList files;
    for (int slot = 0; slot < kSlots; ++slot) {
        // Decides toggle slots the same way as LoadImages does, so the listed files match the ones
        // it loads.
        if (PanelSlot(style, slot).kind == kSlotToggle) {
            for (SlotImage image :
                 {SlotImage::Normal, SlotImage::Over, SlotImage::On, SlotImage::OnOver}) {
                // Order is Normal, Over, On, OnOver, the same four LoadImages passes.
                files << SlotFile(slot, layout, image);
            }
            continue;
        }
        // TURBO swaps images only on slots that have turbo images.
        const bool useTurbo = turbo && HasTurboImages(slot);
        files << SlotFile(slot, layout, useTurbo ? SlotImage::Turbo : SlotImage::Normal)
              << SlotFile(slot, layout, useTurbo ? SlotImage::TurboOver : SlotImage::Over);
    }
    return files;
}

void RemotePanel::LoadImages(int style, int layout, bool turbo) {
    for (int slot = 0; slot < kSlots; ++slot) {
        CVtxButton* key = Key(slot);
        const PanelButtonSlot s = PanelSlot(style, slot);
        if (s.kind == kSlotToggle) {
            // The toggle's state is read before the new bitmaps are loaded and set again after
            // them, so a layout change keeps TURBO, PTZ or R.E.T.R. shown as it was.
            const int state = key->StateIndex();
            key->LoadButtonBitmap(
                2,
                {SlotFile(slot, layout, SlotImage::Normal), SlotFile(slot, layout, SlotImage::Over),
                 SlotFile(slot, layout, SlotImage::On), SlotFile(slot, layout, SlotImage::OnOver)},
                CVtxButton::kStyleProgram);
            key->SetState(state);
            continue;
        }
        const bool useTurbo = turbo && HasTurboImages(slot);
        const QString normal =
            SlotFile(slot, layout, useTurbo ? SlotImage::Turbo : SlotImage::Normal);
        const QString over =
            SlotFile(slot, layout, useTurbo ? SlotImage::TurboOver : SlotImage::Over);
        // The mouse-over image also while held, with hover shown as well.
        key->LoadButtonBitmap(normal, over, over, CVtxButton::kStylePushHover);
        key->resize(kPanelSlots[static_cast<std::size_t>(slot)].width,
                    kPanelSlots[static_cast<std::size_t>(slot)].height);
    }
}

void RemotePanel::Place(int layout,
                        const std::array<remote::ViewerController::PanelKey, kSlots>& keys) {
    for (int slot = 0; slot < kSlots; ++slot) {
        CVtxButton* key = Key(slot);
        const auto& shown = keys[static_cast<std::size_t>(slot)];
        // Keys the controller does not show are hidden with their old geometry left as it was.
        if (!shown.shown) {
            key->hide();
            continue;
        }
        // The rectangle comes from the slot's table entry for this layout.
        const PixelRect r = SlotRect(kPanelSlots[static_cast<std::size_t>(slot)], layout);
        key->setGeometry(r.left, r.top, r.Width(), r.Height());
        // Enabled state is set only on shown keys.
        key->setEnabled(shown.enabled);
        key->show();
    }
}

void RemotePanel::SetToggle(int slot, bool on) {
    // State index 1 is on and 0 is off.
    Key(slot)->SetState(on ? 1 : 0);
}

void RemotePanel::SetToolTips(int style, const std::function<QString(int slot)>& hint) {
    for (int slot = 0; slot < kSlots; ++slot) {
        QString text = QString::fromStdString(resources::LoadString(SlotToolTipId(style, slot)));
        // Only slots below the first caption slot get "%d" replaced by the 1-based slot number:
        // slot 2's text gets "3".
        if (slot < text::kFirstCaptionSlot) {
            text.replace(QLatin1String("%d"), QString::number(slot + 1));
        }
        // A null `hint` function is allowed and adds nothing. A hint of "←" turns "Left" into
        // "Left  (←)".
        const QString key = hint ? hint(slot) : QString();
        if (!key.isEmpty()) {
            text += QStringLiteral("  (") + key + QLatin1Char(')');
        }
        SetToolTip(slot, text);
    }
}

void RemotePanel::SetToolTip(int slot, const QString& text) {
    Key(slot)->SetToolTipText(text);
}

}  // namespace travik::ui
