/*
 * Gets the login password from the first source given, in a fixed order: a password file, then a
 * named environment variable, then a line read from the given input stream. When the input is a
 * terminal, ReadSecretLine writes the prompt to the error stream and reads while an EchoOff object
 * holds terminal echo off; otherwise it reads one line without a prompt. Every source has trailing
 * CR and LF characters stripped, and ObtainPassword then rejects an empty result, leaving a
 * message in `error`.
 */
#include "password.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <istream>
#include <ostream>

#include "platform/socket_wait.h"
#include "platform/sync.h"

namespace travik::ctl {
namespace {

// Removes every trailing CR and LF, not just one, so "pw\r\n" becomes "pw"; a line made only of
// line ends becomes empty.
void StripLineEnd(std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
}

// Turns terminal echo off for its lifetime.
class EchoOff {
  public:
    // If tcgetattr fails, for example because standard input is not a terminal, active_ stays
    // false and nothing is changed or restored. Only the ECHO bit is cleared. TCSAFLUSH also drops
    // any input typed but not yet read before the change.
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    // Restores the saved settings only when the earlier change was applied.
    ~EchoOff() {
        if (active_) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    termios saved_{};
    bool active_ = false;
};

}  // namespace

// A file whose first line is blank gives an empty string rather than nothing; ObtainPassword
// rejects that case itself.
std::optional<std::string> ReadFirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line)) {
        return std::nullopt;
    }
    StripLineEnd(line);
    return line;
}

std::optional<std::string> ReadSecretLine(Io& io, const std::string& prompt) {
    std::string line;
    bool read = false;
    if (io.inIsTerminal) {
        // The prompt goes to the error stream, so standard output carries only results, including
        // JSON.
        io.err << prompt << std::flush;
        {
            // The echo guard ends before the newline below is written, so echo is back on before
            // anything more is printed.
            EchoOff quiet;
            // A wait that Ctrl-C ends at once (echo comes back on the way out).
            platform::WaitSocket(STDIN_FILENO, false, platform::kInfinite);
            read = static_cast<bool>(std::getline(io.in, line));
        }
        // Ends the prompt line, because the Enter the user typed was not echoed.
        io.err << '\n' << std::flush;
    } else {
        read = static_cast<bool>(std::getline(io.in, line));
    }
    // A read cut short by Ctrl-C is not an empty answer.
    platform::ThrowIfStopRequested();
    if (!read) {
        return std::nullopt;
    }
    StripLineEnd(line);
    return line;
}

// Only the first option present is used: with both a file and a variable given, the variable is
// never read. The empty-password check runs after whichever source was used.
std::optional<std::string> ObtainPassword(const CommonOptions& common, Io& io, std::string& error) {
    std::optional<std::string> password;
    if (common.passwordFile) {
        password = ReadFirstLine(*common.passwordFile);
        if (!password) {
            error = "can't read a password from '" + *common.passwordFile + "'";
            return std::nullopt;
        }
    } else if (common.passwordEnv) {
        const char* value = std::getenv(common.passwordEnv->c_str());
        if (value == nullptr) {
            error = "environment variable " + *common.passwordEnv + " is not set";
            return std::nullopt;
        }
        password = value;
        // A variable set with a trailing newline, such as "pw\n", gives "pw".
        StripLineEnd(*password);
    } else {
        password = ReadSecretLine(io, "Password: ");
        if (!password) {
            // The message depends on whether a prompt was shown, since without a terminal the user
            // may not know a line was expected.
            error = io.inIsTerminal ? "no password typed"
                                    : "no password: give --password-file, --password-env or "
                                      "one line on standard input";
            return std::nullopt;
        }
    }
    if (password->empty()) {
        error = "the password is empty";
        return std::nullopt;
    }
    return password;
}

}  // namespace travik::ctl
