// Secrets never come from the arguments, which every local user can read:
// from a file, from a named environment variable, or typed at a prompt
// without echo (a line of standard input when that is not a terminal).
#pragma once

#include <optional>
#include <string>

#include "arguments.h"
#include "output.h"

namespace travik::ctl {

// The login password. Nothing and `error` set when no password could be had
// or it is empty.
std::optional<std::string> ObtainPassword(const CommonOptions& common, Io& io, std::string& error);

// The first line of a file, without its line end (CR LF or LF); nothing when
// the file can't be read or is empty.
std::optional<std::string> ReadFirstLine(const std::string& path);

// One line after `prompt`, typed without echo on a terminal, else one line of
// standard input without a prompt; nothing at the end of the input.
std::optional<std::string> ReadSecretLine(Io& io, const std::string& prompt);

}  // namespace travik::ctl
