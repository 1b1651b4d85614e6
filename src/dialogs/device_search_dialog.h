// The search and IP set-up dialog: finds the recorders on the local network
// (the engine's search on a worker of its own, its answers listed newest
// first), shows the selected one's network settings for editing, sends new
// settings ("APPLY") or a reset to factory settings, and hands one recorder
// back to the login dialog.
#pragma once

#include <QString>
#include <atomic>
#include <optional>
#include <vector>

#include "dialogs/skinned_dialog.h"
#include "platform/sync.h"
#include "protocol/discovery.h"

class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace travik::dialogs {

class CDeviceSearchDialog : public SkinnedDialog {
  public:
    // Timer 1000: the title's dots while a search runs.
    static constexpr int kTitleTickMilliseconds = 300;
    // A running search is given this long to end before it is stopped.
    static constexpr std::uint32_t kSearchStopMilliseconds = 30;

    // Object names of the controls.
    static constexpr const char* kList = "devices";
    static constexpr const char* kAddress = "address";
    static constexpr const char* kMac = "mac";
    static constexpr const char* kPort = "port";
    static constexpr const char* kMask = "mask";
    static constexpr const char* kGateway = "gateway";
    static constexpr const char* kDns = "dns";
    static constexpr const char* kSearchAgain = "searchAgain";
    static constexpr const char* kApply = "apply";
    static constexpr const char* kReset = "reset";
    static constexpr const char* kSelect = "select";
    static constexpr const char* kCancel = "cancel";

    // Starts the first search at once.
    explicit CDeviceSearchDialog(QWidget* parent = nullptr);
    ~CDeviceSearchDialog() override;

    // After the dialog ended with Accepted: the recorder chosen for login.
    const std::optional<protocol::FoundDevice>& Chosen() const { return chosen_; }
    bool Searching() const { return searching_; }
    const std::vector<protocol::FoundDevice>& Found() const { return found_; }

    void done(int result) override;

  private:
    void StartSearch();
    void StopSearch();
    void OnFound(int generation, const protocol::FoundDevice& device);
    void OnSearchEnded(int generation);
    void OnTitleTick();
    void OnRowSelected();
    void OnApply();
    void OnReset();
    void OnSelect();
    std::optional<protocol::FoundDevice> SelectedDevice() const;
    void EnableDetails(bool enable);
    void ClearDetails();

    QTreeWidget* list_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* mac_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLineEdit* mask_ = nullptr;
    QLineEdit* gateway_ = nullptr;
    QLineEdit* dns_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* reset_ = nullptr;
    QTimer* titleTimer_ = nullptr;
    int dots_ = 0;
    QString searchWord_, stoppedWord_;

    // Window thread only: the answers in arrival order.
    std::vector<protocol::FoundDevice> found_;
    std::optional<protocol::FoundDevice> chosen_;
    bool searching_ = false;
    // Tells the answers of a search that was replaced from the current ones.
    int generation_ = 0;
    std::atomic<platform::Handle> worker_{platform::kNoHandle};
};

// Runs the dialog; the recorder chosen for login, if any.
std::optional<protocol::FoundDevice> RunDeviceSearch(QWidget* parent);

}  // namespace travik::dialogs
