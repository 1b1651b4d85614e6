#include <gtest/gtest.h>

#include <deque>

#include "core/exit.h"
#include "core/globals.h"
#include "platform/clock.h"
#include "session/login.h"
#include "support/fakes.h"
#include "support/login_reply.h"
#include "support/scripted_peer.h"

namespace travik::session {
namespace {

using test::PeerScript;
using test::ScriptedPeer;
using test::StatusBytes;

// Answers the dialog from a queue; nothing left means cancel.
class ScriptedDialog : public LoginDialogPort {
  public:
    std::optional<LoginFields> Run(const LoginFields& initial) override {
        shownWith.push_back(initial);
        if (answers.empty()) {
            return std::nullopt;
        }
        auto next = answers.front();
        answers.pop_front();
        return next;
    }
    std::deque<LoginFields> answers;
    std::vector<LoginFields> shownWith;
};

class TickingProgress : public ProgressPort {
  public:
    void SetText(const std::string& text) override { texts.push_back(text); }
    void RunModal(const std::function<bool()>& tick) override {
        for (int i = 0; i < 100000 && tick(); ++i) {  // bounded
            platform::Sleep(100);
        }
    }
    std::vector<std::string> texts;
};

class StartupLoginThreaded : public test::KernelTest {
  protected:
    LoginFields Fields(std::uint16_t port, std::string password = "pw") {
        return {"admin", std::move(password), "127.0.0.1", port};
    }
    ScriptedDialog dialog;
    TickingProgress progress;
};

TEST_F(StartupLoginThreaded, EachRefusalShowsItsMessageThenTheDialogComesBack) {
    ScriptedPeer peer(ScriptedPeer::PerConnection{}, {{96, {{StatusBytes(0xFFFE, 0, 0)}}},
                                                      {96, {{StatusBytes(0xFFFD, 0, 0)}}},
                                                      {96, {{StatusBytes(0xFFFC, 0, 0)}}},
                                                      {96, {{StatusBytes(0x8123, 0, 0)}}},
                                                      {96, {{test::LoginAccepted(7)}}},
                                                      {96, {{test::LoginAccepted(600)}}}});
    for (int i = 0; i < 6; ++i) {
        dialog.answers.push_back(Fields(peer.port()));
    }
    EXPECT_TRUE(StartupLogin(dialog, progress));
    EXPECT_EQ(messages.Shown(), (std::vector<std::uint32_t>{4082, 4070, 4039, 4040, 4040}));
    EXPECT_EQ(kernel().w_LoginResult.load(), 600);
    EXPECT_EQ(g_Globals.serverAddress.Get(), "127.0.0.1");
    // The dialog opens with the last user and server, never a password.
    EXPECT_EQ(dialog.shownWith.back().userName, "admin");
    EXPECT_TRUE(dialog.shownWith.back().password.empty());
    EXPECT_EQ(kernel().h_LoginThread.load(), platform::kNoHandle);
    ASSERT_FALSE(progress.texts.empty());
    EXPECT_EQ(progress.texts[0].rfind("Connecting.", 0), 0u);
}

TEST_F(StartupLoginThreaded, CancelOrAnEmptyFieldEndsStartUp) {
    EXPECT_FALSE(StartupLogin(dialog, progress));
    EXPECT_TRUE(messages.Shown().empty());
    dialog.answers.push_back(Fields(80, ""));
    EXPECT_FALSE(StartupLogin(dialog, progress));
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4081});
}

// Escape closes the progress dialog before the login ends: the user's own
// choice, so no error box; the login dialog comes back.
class EscapedProgress : public ProgressPort {
  public:
    void SetText(const std::string&) override {}
    void RunModal(const std::function<bool()>& tick) override {
        tick();
        ++runs;
    }
    int runs = 0;
};

TEST_F(StartupLoginThreaded, EscapeDuringTheLoginShowsNoErrorAndAsksAgain) {
    // A recorder that takes the login and never answers.
    ScriptedPeer silent(PeerScript{96, {}, false});
    dialog.answers.push_back(Fields(silent.port()));
    EscapedProgress escaped;
    EXPECT_FALSE(StartupLogin(dialog, escaped));
    EXPECT_EQ(escaped.runs, 1);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(dialog.shownWith.size(), 2u) << "the login dialog again after the cancel";
}

TEST_F(StartupLoginThreaded, NoAnswerForTwentySecondsShows4008AndEndsTheProgram) {
    platform::ScopedTimeScale fast(0.02);  // 20 ms of real time are 1 s
    std::atomic<int> exitCode{-1};
    SetExitHook([&](int code) { exitCode = code; });
    // A recorder that dribbles its login reply a byte a second keeps each
    // 5-second receive alive (80 ms of real slack) far past the 20-second limit.
    PeerScript dribble{96, {}, false};
    for (auto b : test::LoginAccepted(0)) {
        dribble.steps.push_back({{b}, std::chrono::milliseconds(20)});
    }
    ASSERT_GT(dribble.steps.size(), 30u);
    ScriptedPeer slow(dribble);
    dialog.answers.push_back(Fields(slow.port()));
    // The exit hook returns here, so the loop goes on to the next dialog: cancel.
    EXPECT_FALSE(StartupLogin(dialog, progress));
    SetExitHook({});
    EXPECT_EQ(exitCode.load(), 0);
    ASSERT_FALSE(messages.Shown().empty());
    EXPECT_EQ(messages.Shown()[0], 4008u);
    // The dots go 1..11 and start again at 1.
    std::size_t longest = 0;
    for (const auto& t : progress.texts) {
        longest = std::max(longest, t.size() - std::string("Connecting").size());
    }
    EXPECT_EQ(longest, 11u);
}

}  // namespace
}  // namespace travik::session
