// The viewer window's buttons: their creation, skin images, tool tips and
// lookup by identifier.
#include <QStringList>
#include <algorithm>

#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "resources/string_table.h"
#include "rules/panel_table.h"
#include "rules/viewer_geometry.h"
#include "rules/viewer_text_ids.h"
#include "viewer/pallad_dlg.h"
#include "viewer/remote_panel.h"
#include "viewer/viewer_shortcuts.h"
#include "widgets/skin.h"
#include "widgets/skin_names.h"
#include "widgets/vtx_button.h"

namespace travik::ui {
namespace {

// Every helper here dereferences the global kernel pointer as is, so it must be set before any of
// these methods run.
AppKernelObject& Kernel() {
    return *g_lpAppKernelObject;
}

// Loads a string resource by id and converts it from std::string, which Qt reads as UTF-8.
QString Text(std::uint32_t id) {
    return QString::fromStdString(resources::LoadString(id));
}

QString Skin(std::string_view name) {
    return SkinFile(name);
}

}  // namespace

// ---- controls ---------------------------------------------------------------

void CPalladDlg::CreateControls() {
    // Each button's object name is its command id in decimal, which Control() parses back with
    // toInt; a click calls OnCommand with that same id, captured by value per button.
    auto make = [this](int id) {
        auto* button = new CVtxButton(this);
        button->setObjectName(QString::number(id));
        connect(button, &CVtxButton::clicked, this, [this, id] { OnCommand(id); });
        return button;
    };
    for (int i = 0; i < 4; ++i) {
        title_[i] = make(kTitleButtons[i].id);
    }
    for (int i = 0; i < 2; ++i) {
        channel_[i] = make(kChannelButtons[i].id);
    }
    // Every tool button is created, even a forbidden one, so the indexes into tools_ used in
    // LoadControlImages stay fixed; forbidden ones are only disabled.
    for (int i = 0; i < kToolButtonCount; ++i) {
        tools_[i] = make(kToolButtons[i].id);
        tools_[i]->setEnabled(controller_.MayUseControl(kToolButtons[i].id));
    }
    // Created only for a user who may use it.
    if (controller_.MayUseControl(kIdPower)) {
        // Otherwise power_ is left unset, and the code below and in Control() checks it against
        // null.
        power_ = make(kIdPower);
    }
    openPanel_ = make(kIdOpenPanel);
    closePanel_ = make(kIdClosePanel);
    // The remote panel reports key presses by slot number to OnPanelKey.
    panel_ = std::make_unique<RemotePanel>(*this, [this](int slot) { OnPanelKey(slot); });
}

void CPalladDlg::LoadControlImages() {
    for (int i = 0; i < 4; ++i) {
        const auto& skin = kTitleButtons[i];
        // The over image doubles as the third image, so title buttons show no separate look beyond
        // hover.
        title_[i]->LoadButtonBitmap(Skin(skin.normal), Skin(skin.over), Skin(skin.over),
                                    CVtxButton::kStyleHover);
    }
    for (int i = 0; i < 2; ++i) {
        const auto& skin = kChannelButtons[i];
        // State 0 the other channel's look, state 1 the current channel's.
        channel_[i]->LoadButtonBitmap(
            2,
            {Skin(skin.disable), Skin(skin.disableOver), Skin(skin.enable), Skin(skin.enableOver)},
            CVtxButton::kStyleProgram);
    }
    for (int i = 0; i < kToolButtonCount; ++i) {
        const auto& skin = kToolButtons[i];
        CVtxButton* b = tools_[i];
        // These four buttons step through several states; every other tool button has a single
        // look.
        const bool nState = skin.id == kIdConnect || skin.id == kIdResolution ||
                            skin.id == kIdQuality || skin.id == kIdRecord;
        if (!controller_.MayUseControl(skin.id)) {
            // The "_n" images for every state; the button stays disabled.
            if (nState) {
                QStringList names;
                int count = 0;
                for (auto n : skin.unavailable) {
                    if (!n.empty()) {
                        // Each unavailable image is listed twice, as normal and hover, so three
                        // non-empty names give six entries and a count of 3.
                        names << Skin(n) << Skin(n);
                        ++count;
                    }
                }
                b->LoadButtonBitmap(count, names, CVtxButton::kStyleProgram);
            } else {
                const QString n = Skin(skin.unavailable[0]);
                b->LoadButtonBitmap(n, n, n, CVtxButton::kStyleHover);
            }
            continue;
        }
        if (nState) {
            QStringList names;
            for (auto n : skin.images) {
                if (!n.empty()) {
                    names << Skin(n);
                }
            }
            // Images come in normal/hover pairs per state, so half the non-empty names is the
            // state count: four names give 2 states.
            b->LoadButtonBitmap(static_cast<int>(names.size() / 2), names,
                                CVtxButton::kStyleProgram);
        } else if (skin.id == kIdSnapshot) {
            b->LoadButtonBitmap(Skin(skin.images[0]), Skin(skin.images[1]), Skin(skin.images[2]),
                                CVtxButton::kStylePushHover);
        } else {
            // Picture adjustment and system configuration: hover only.
            b->LoadButtonBitmap(Skin(skin.images[0]), Skin(skin.images[1]), Skin(skin.images[1]),
                                CVtxButton::kStyleHover);
        }
    }
    AppKernelObject& k = Kernel();
    // Indexes 1, 2 and 5 of tools_ take their first state from the current settings; resolution 2
    // gives state 1, anything else 0.
    tools_[1]->SetState(g_Globals.imageResolution == 2 ? 1 : 0);
    // The quality setting is clamped to 1..3 and shifted to state 0..2: a stored 0 gives state 0,
    // a stored 5 gives state 2.
    tools_[2]->SetState(std::clamp<int>(k.b_ImageQualitySetting, 1, 3) - 1);
    tools_[5]->SetState(k.f_ManualRecording ? 1 : 0);
    if (power_ != nullptr) {
        // The power button's skin sits right after the last tool entry in kToolButtons.
        const auto& skin = kToolButtons[kToolButtonCount];
        power_->LoadButtonBitmap(Skin(skin.images[0]), Skin(skin.images[1]), Skin(skin.images[2]),
                                 CVtxButton::kStylePushHover);
    }
    // Only a selected channel of 2 picks the second button; any other value picks the first, and
    // the current channel's button gets state 1.
    const int channel = k.b_SelectedChannel == 2 ? 1 : 0;
    channel_[0]->SetState(channel == 0 ? 1 : 0);
    channel_[1]->SetState(channel == 1 ? 1 : 0);
}

void CPalladDlg::SetToolTips() {
    const int style = panelStyle();
    // Appends "  (key)" to each newline-separated part: "Start\nStop" with F11 becomes "Start
    // (F11)\nStop  (F11)".
    auto withKey = [](QString tip, const QString& key) {
        // Both texts of a two-state tool tip get the hint.
        QStringList parts = tip.split(QLatin1Char('\n'));
        for (QString& part : parts) {
            part += QStringLiteral("  (") + key + QLatin1Char(')');
        }
        return parts.join(QLatin1Char('\n'));
    };
    for (int i = 0; i < 4; ++i) {
        QString tip = Text(kTitleButtons[i].id);
        if (kTitleButtons[i].id == kIdFullScreen) {
            tip = withKey(tip, QStringLiteral("F11"));
        }
        title_[i]->SetToolTipText(tip);
    }
    for (int i = 0; i < 2; ++i) {
        channel_[i]->SetToolTipText(Text(kChannelButtons[i].id));
    }
    for (int i = 0; i < kToolButtonCount; ++i) {
        QString tip = Text(kToolButtons[i].id);
        if (kToolButtons[i].id == kIdSnapshot) {
            tip = withKey(tip, Text(text::kKeySpace));
        }
        tools_[i]->SetToolTipText(tip);
    }
    if (power_ != nullptr) {
        power_->SetToolTipText(Text(kIdPower));
    }
    // The style is read once and captured by value, so every slot hint matches the panel style in
    // force now.
    panel_->SetToolTips(style, [style](int slot) { return ShortcutHintForSlot(slot, style); });
}

CVtxButton* CPalladDlg::Control(int id) const {
    // Buttons are searched by the id in their object name: title, channel, then tool buttons; the
    // first match wins, and every entry is dereferenced, so CreateControls must have run.
    for (CVtxButton* b : title_) {
        if (b->objectName().toInt() == id) {
            return b;
        }
    }
    for (CVtxButton* b : channel_) {
        if (b->objectName().toInt() == id) {
            return b;
        }
    }
    for (CVtxButton* b : tools_) {
        if (b->objectName().toInt() == id) {
            return b;
        }
    }
    if (id == kIdPower) {
        // Null for a user without the power right, since power_ was never created then.
        return power_;
    }
    if (id == kIdOpenPanel) {
        return openPanel_;
    }
    if (id == kIdClosePanel) {
        return closePanel_;
    }
    // Panel keys are matched through SlotCommandId rather than object names; an id found nowhere
    // gives null.
    for (int slot = 0; slot < RemotePanel::kSlots; ++slot) {
        if (SlotCommandId(slot) == id) {
            return panel_->Key(slot);
        }
    }
    return nullptr;
}

CVtxButton* CPalladDlg::PanelKey(int slot) const {
    // An out-of-range slot gives null instead of indexing the panel.
    return slot >= 0 && slot < RemotePanel::kSlots ? panel_->Key(slot) : nullptr;
}

}  // namespace travik::ui
