/*
 * Checks that WithEngineStages fills the empty startup stages with the engine's own: one creates
 * the address book file in the user directory, the other attaches the re-login service to the
 * kernel. Stages the caller gave are kept, and the caller's attachPorts still runs after lpReLogin
 * has been set.
 */
#include "startup/engine_start.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/app_kernel_object.h"
#include "session/relogin.h"
#include "support/fakes.h"

namespace travik::startup {
namespace {

using EngineStart = test::KernelTest;

TEST_F(EngineStart, FillsInTheAddressBookAndTheReLoginAndKeepsWhatTheCallerGave) {
    auto& k = kernel();
    // File("") gives the temporary folder with its trailing slash, so IPRecord.dat is created
    // there.
    k.s_UserDirectory = dir.File("");
    {
        SCOPED_TRACE("nothing given: the engine's own stages");
        const StartupOptions options = WithEngineStages({});
        ASSERT_TRUE(options.ensureAddressBook && options.attachPorts);
        EXPECT_TRUE(options.ensureAddressBook());
        EXPECT_TRUE(std::filesystem::exists(dir.File("IPRecord.dat")));
        // Cleared first, so the check proves that attachPorts set it.
        k.lpReLogin = nullptr;
        options.attachPorts();
        EXPECT_EQ(k.lpReLogin.load(), &session::ReLoginService());
    }
    {
        SCOPED_TRACE("the caller's own: kept, its ports attached after the re-login");
        StartupOptions given;
        given.ensureAddressBook = [] { return false; };
        ReLoginPort* seenByCaller = nullptr;
        given.attachPorts = [&] { seenByCaller = k.lpReLogin.load(); };
        const StartupOptions options = WithEngineStages(given);
        EXPECT_FALSE(options.ensureAddressBook());
        // Cleared so that seenByCaller can only come from the attachment that runs before the
        // caller's stage.
        k.lpReLogin = nullptr;
        options.attachPorts();
        EXPECT_EQ(seenByCaller, &session::ReLoginService());
    }
    k.lpReLogin = nullptr;
}

}  // namespace
}  // namespace travik::startup
