/*
 * Implements the recording fakes, the temporary folder, the file helpers, the runner that drops
 * root privileges, and the kernel fixture. Both recorders append under their own mutex, and their
 * getters return copies, so tests can read them while worker threads keep posting.
 * KernelTest::SetUp resets the globals, creates the shared kernel object, and points its module
 * directory and its message and window ports at the fixture's members. TearDown deletes the object
 * and resets the globals again.
 */
#include "support/fakes.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/globals.h"
#include "platform/clock.h"

namespace travik::test {

void RecordingMessageService::ShowMessage(std::uint32_t number) {
    std::lock_guard guard(lock_);
    shown_.push_back(number);
}

std::vector<std::uint32_t> RecordingMessageService::Shown() const {
    std::lock_guard guard(lock_);
    return shown_;
}

void RecordingWindowPort::PostWindowMessage(std::uint32_t id, std::uint32_t wParam,
                                            std::uint32_t lParam) {
    std::lock_guard guard(lock_);
    posted_.push_back({id, wParam, lParam});
    // The tick is stored under the same lock as the message, so posted_ and postedTicks_ always
    // have the same length and their indices match.
    postedTicks_.push_back(platform::GetTickCount());
}
void RecordingWindowPort::SetStatusText(const std::string& text) {
    std::lock_guard guard(lock_);
    statusTexts_.push_back(text);
}
void RecordingWindowPort::SetSecondaryStatusText(const std::string& text) {
    std::lock_guard guard(lock_);
    secondaryTexts_.push_back(text);
}
void RecordingWindowPort::SetAlarmNumber(std::uint8_t number) {
    std::lock_guard guard(lock_);
    alarmNumbers_.push_back(number);
}
std::vector<std::string> RecordingWindowPort::SecondaryTexts() const {
    std::lock_guard guard(lock_);
    return secondaryTexts_;
}
std::vector<int> RecordingWindowPort::AlarmNumbers() const {
    std::lock_guard guard(lock_);
    return alarmNumbers_;
}
void RecordingWindowPort::SetButtonState(WindowButton button, int state,
                                         const std::optional<std::string>& toolTip) {
    std::lock_guard guard(lock_);
    // A tooltip that was not given is stored as an empty string, so ButtonState can compare by
    // value.
    buttonStates_.push_back({button, state, toolTip.value_or("")});
}
std::vector<ButtonState> RecordingWindowPort::ButtonStates(WindowButton button) const {
    std::lock_guard guard(lock_);
    std::vector<ButtonState> found;
    for (const auto& b : buttonStates_) {
        if (b.button == button) {
            found.push_back(b);
        }
    }
    return found;
}
void RecordingWindowPort::RefreshLayout() {}
void RecordingWindowPort::PresentPicture(const PresentedPicture&) {
    std::lock_guard guard(lock_);
    ++presented_;
}
std::vector<PostedMessage> RecordingWindowPort::Posted() const {
    std::lock_guard guard(lock_);
    return posted_;
}
std::vector<std::uint32_t> RecordingWindowPort::PostedTicks() const {
    std::lock_guard guard(lock_);
    return postedTicks_;
}
std::vector<std::string> RecordingWindowPort::StatusTexts() const {
    std::lock_guard guard(lock_);
    return statusTexts_;
}
int RecordingWindowPort::presentedCount() const {
    std::lock_guard guard(lock_);
    return presented_;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "travik-XXXXXX").string();
    // mkdtemp replaces the X's in place, through the writable buffer of the string.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    // The trailing slash lets File(name) be a plain concatenation.
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    // Errors are ignored, so a failed removal never throws out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool AsUnprivilegedUser(const std::function<bool()>& body) {
    // A test that does not run as root is already unprivileged, so the body runs in this process.
    if (::geteuid() != 0) {
        return body();
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The supplementary groups and the group id are dropped before the user id, because after
        // setuid the process could no longer change its groups. The id 65534 is used for both.
        const bool dropped =
            ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped && body() ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a failed wait, a signal, or a nonzero exit all give false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened puts no characters into the stream, so the result is an empty
    // string.
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    // trunc replaces whatever the file held before.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

void KernelTest::SetUp() {
    ResetGlobals();
    // A failed creation ends the test here, before any later line reaches the object.
    ASSERT_NE(CreateAppKernelObject(), nullptr);
    // The module directory is the test's own temporary folder, so files written relative to it are
    // removed with it.
    kernel().s_ModuleDirectory = dir.path();
    kernel().lpMessageService = &messages;
    kernel().lpMainWindow = &window;
}

void KernelTest::TearDown() {
    // The kernel object is deleted before the globals are reset.
    DeleteAppKernelObject();
    ResetGlobals();
}

}  // namespace travik::test
