// The password never comes from the arguments: from a file, from a named
// environment variable, or typed at a prompt without echo (a line of
// standard input when that is not a terminal).
#pragma once

#include <optional>
#include <string>

#include "arguments.h"
#include "output.h"

namespace travik::ctl {

// Nothing and `error` set when no password could be had or it is empty.
std::optional<std::string> ObtainPassword(const CommonOptions& common, Io& io, std::string& error);

}  // namespace travik::ctl
