// One page of the configuration sheet: it fills its fields the first time it
// is shown (a page never shown contributes nothing to APPLY), hands its values
// to APPLY, and may refuse to be left while a field is empty.
#pragma once

#include <QWidget>
#include <cstdint>

#include "config/apply_edits.h"
#include "config/page_rules.h"

namespace travik::dialogs::config {

class ConfigPageWidget : public QWidget {
  public:
    explicit ConfigPageWidget(travik::config::ConfigPage page, QWidget* parent = nullptr);

    travik::config::ConfigPage page() const { return page_; }
    // True once the page has been shown and filled.
    bool opened() const { return opened_; }
    // Fills the page on its first showing.
    void Open();

    // Its values for APPLY (only called when opened).
    virtual void Save(travik::config::ConfigEdits& edits) const = 0;
    // What it showed when it opened (or the recorder's values were shown
    // again): APPLY writes only the fields that differ from these.
    virtual void SaveOpened(travik::config::PageValues& opened) const;
    // The message that keeps the user on the page (0: the page may be left).
    virtual std::uint32_t LeaveMessage() const { return 0; }

  protected:
    // Reads what the page shows from the engine.
    virtual void Load() = 0;
    // Takes what the page shows now as what it opened with.
    void RememberShown();

  private:
    travik::config::ConfigPage page_;
    bool opened_ = false;
    travik::config::PageValues shown_;
};

}  // namespace travik::dialogs::config
