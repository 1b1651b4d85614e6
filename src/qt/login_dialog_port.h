// The engine's LoginDialogPort: each call runs the login dialog modally.
#pragma once

#include <functional>

#include "core/ports.h"

namespace travik::dialogs {
class RDlgLgoin;
}

namespace travik::ui {

class LoginDialogRunner : public LoginDialogPort {
  public:
    // Called on the GUI thread (the start-up runs there).
    std::optional<LoginFields> Run(const LoginFields& initial) override;

    // Scripts and benchmarks: sees each dialog once it has been painted.
    using ShownHook = std::function<void(dialogs::RDlgLgoin&)>;
    void SetShownHook(ShownHook hook) { shown_ = std::move(hook); }

  private:
    ShownHook shown_;
};

}  // namespace travik::ui
