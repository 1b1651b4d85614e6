// The configuration block's fields by name ("network.ip", "accounts.3.level",
// ...): how each is shown and how a typed value is checked and written,
// through the engine's typed accessors.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json.h"
#include "protocol/config_fields.h"

namespace travik::ctl {

struct FieldWrite {
    std::string_view value;
    std::string firmwareVersion;  // of the recorder, for the level rule
};

struct ConfigField {
    std::string name;
    int section = 0;
    std::string values;   // what `set` accepts, for the field list
    bool secret = false;  // shown as hidden, never printed
    std::function<Json(const protocol::ConfigBlock&)> get;
    // Writes the value; an error text when it is refused (block unchanged).
    // Empty for read-only fields.
    std::function<std::optional<std::string>(const protocol::ConfigBlock&, const FieldWrite&)> set;
};

const std::vector<ConfigField>& ConfigFields();
const ConfigField* FindConfigField(std::string_view name);

// Sections shown as raw bytes: the block carries them, nothing interprets them.
inline constexpr int kRawSections[] = {8, 9, 10, 11, 13};

// Sections whose change needs the recorder's reboot.
bool IsNetworkSection(int section);

}  // namespace travik::ctl
