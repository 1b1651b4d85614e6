// vsrtool's export and check-export commands.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "time_range.h"

namespace travik::vsrtool {

struct ExportCommand {
    std::vector<std::string> files;
    std::string output;
    bool replace = false;
    bool json = false;
    std::optional<TimeBound> from, to;
    std::string encoder;  // H.264 encoder by name; empty: the usual one
};

int RunExportCommand(const ExportCommand& command, std::ostream& out, std::ostream& err);

int RunCheckExport(const std::string& path, const std::string& sourceFolder, bool json,
                   std::ostream& out, std::ostream& err);

}  // namespace travik::vsrtool
