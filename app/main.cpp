// Travik. The viewer window is not built yet: this runs the start-up that
// exists (record, language, buffers, settings file) and the shutdown, and
// says what it did.
#include <cstdio>

#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/ports.h"
#include "core/settings.h"
#include "core/startup.h"
#include "resources/string_table.h"

namespace {

class ConsoleMessages : public travik::MessageService {
  public:
    void ShowMessage(std::uint32_t number) override {
        std::fprintf(stderr, "Travik: %s\n", travik::resources::LoadString(number).c_str());
    }
};

}  // namespace

int main() {
    ConsoleMessages messages;
    travik::StartupOptions options;
    options.attachPorts = [&] { travik::g_lpAppKernelObject->lpMessageService = &messages; };
    options.login = [] {
        const auto& k = *travik::g_lpAppKernelObject;
        std::printf(
            "Travik %s\n"
            "  settings:  %s\n"
            "  language:  %u\n"
            "  server:    %s:%u (user %s)\n"
            "  records:   %s\n"
            "The viewer window is not built yet; start-up ran up to the login and stops here.\n",
            k.s_ApplicationVersion.c_str(), travik::SettingsFilePath().c_str(), k.w_LanguageId,
            travik::g_Globals.serverName.Get().c_str(), travik::g_Globals.serverPort.load(),
            travik::g_Globals.userName.Get().c_str(), k.s_RecordPath.Get().c_str());
        return false;
    };
    travik::InitInstance(options);
    return travik::ExitInstance();
}
