// The language the program speaks, chosen by start-up from the user's locale variables and
// the tables shipped beside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/startup.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "startup/engine_start.h"
#include "support/fakes.h"
#include "support/process_state.h"

namespace travik {
namespace {

namespace fs = std::filesystem;

// Each test starts with the locale variables cleared and HOME in a temporary directory. The
// shipped language tables are copied into a second temporary directory, which start-up receives as
// its module directory.
class LocaleStartupTest : public ::testing::Test {
  protected:
    // HOME is set after its ScopedEnv member has cleared it, so during the test it points at the
    // temporary directory.
    void SetUp() override {
        ::setenv("HOME", home.path().c_str(), 1);
        ResetGlobals();
        for (const auto& entry : fs::directory_iterator(TRAVIK_SHIPPED_DATA_DIR)) {
            if (entry.path().extension() == ".lng") {
                fs::copy_file(entry.path(), program.File(entry.path().filename().string()));
            }
        }
    }
    // ExitInstance runs before ResetGlobals, so shutdown still sees the state that start-up left.
    void TearDown() override {
        ExitInstance();
        ResetGlobals();
    }

    // Cleared for each test and given back afterwards.
    test::ScopedEnv environment[5]{{"LC_ALL", std::nullopt},
                                   {"LC_MESSAGES", std::nullopt},
                                   {"LANG", std::nullopt},
                                   {"LANGUAGE", std::nullopt},
                                   {"HOME", std::nullopt}};
    test::TempDir home;
    test::TempDir program;
    test::RecordingMessageService messages;
};

// Unmatched languages such as ru_RU, the C locale or no variable at all fall back to 1033 with no
// table loaded. The id keeps the region (de_AT 3079, de_CH 2055), while both load the German
// table.
TEST_F(LocaleStartupTest, LocaleVariablesChooseTheTableBesideTheProgram) {
    const struct {
        std::vector<std::pair<const char*, const char*>> variables;
        std::uint16_t languageId;
        const char* table;  // nullptr: the compiled-in English texts
    } cases[] = {
        {{{"LANG", "ja_JP.UTF-8"}}, 1041, "KorvexJPN.lng"},
        {{{"LC_ALL", "de_AT"}}, 3079, "KorvexGER.lng"},
        {{{"LANG", "de_CH"}}, 2055, "KorvexGER.lng"},
        {{{"LC_ALL", "zh_TW"}}, 1028, "KorvexROC.lng"},
        {{{"LANG", "ko_KR"}}, 1042, "KorvexKOR.lng"},
        {{{"LC_MESSAGES", "fr_CA"}}, 3084, "KorvexFRN.lng"},
        {{{"LANG", "ru_RU"}}, 1033, nullptr},
        {{{"LC_ALL", "C"}}, 1033, nullptr},
        {{}, 1033, nullptr},
        // LC_ALL outranks LANG, as it does for every other program.
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "de_AT.UTF-8"}}, 3079, "KorvexGER.lng"},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const auto& [name, value] : c.variables) {
            ::setenv(name, value, 1);
            label += std::string(name) + "=" + value + " ";
        }
        SCOPED_TRACE(label);

        StartupOptions options;
        options.moduleDirectory = program.path();
        // Installs the recording message service, so start-up messages are recorded by the
        // fixture.
        options.attachPorts = [this] { g_lpAppKernelObject->lpMessageService = &messages; };
        // A refused login makes InitInstance return false, and the language must already be chosen
        // by then.
        options.login = [] { return false; };
        EXPECT_FALSE(InitInstance(travik::startup::WithEngineStages(options)));

        EXPECT_EQ(g_lpAppKernelObject->w_LanguageId, c.languageId);
        EXPECT_EQ(g_lpAppKernelObject->f_LanguageLoaded, c.table != nullptr);
        const auto& english = resources::StringTable::English();
        if (c.table) {
            const auto expected = resources::StringTable::LoadFile(program.File(c.table));
            ASSERT_TRUE(expected.has_value());
            // Each checked text must equal the loaded table's and differ from English, so a silent
            // fallback to English fails.
            for (std::uint32_t id : {msg::kLoginError, msg::kRecordWords, msg::kLabelUserName}) {
                EXPECT_EQ(resources::LoadString(id), expected->Get(id)) << id;
                EXPECT_NE(resources::LoadString(id), english.Get(id)) << id;
            }
        } else {
            EXPECT_EQ(resources::LoadString(msg::kLoginError), "Login error !!");
        }
        // Bitmap names come from the English table in every language.
        EXPECT_EQ(resources::LoadString(msg::kLoginButtonBitmapsFirst), "BMP\\login_ok.bmp");

        // Shuts down and clears this case's variables so the next case starts from fresh state.
        ExitInstance();
        for (const auto& [name, value] : c.variables) {
            ::unsetenv(name);
        }
    }
}

}  // namespace
}  // namespace travik
