#include "password.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <istream>
#include <ostream>

namespace travik::ctl {
namespace {

void StripLineEnd(std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
}

// Turns terminal echo off for its lifetime.
class EchoOff {
  public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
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

std::optional<std::string> ObtainPassword(const CommonOptions& common, Io& io, std::string& error) {
    std::string password;
    if (common.passwordFile) {
        std::ifstream file(*common.passwordFile);
        if (!file || !std::getline(file, password)) {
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
    } else if (io.inIsTerminal) {
        io.err << "Password: " << std::flush;
        {
            EchoOff quiet;
            std::getline(io.in, password);
        }
        io.err << '\n' << std::flush;
    } else if (!std::getline(io.in, password)) {
        error = "no password: give --password-file, --password-env or one line on standard input";
        return std::nullopt;
    }
    StripLineEnd(password);
    if (password.empty()) {
        error = "the password is empty";
        return std::nullopt;
    }
    return password;
}

}  // namespace travik::ctl
