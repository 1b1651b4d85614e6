// The string table's texts as Qt strings, for the sheet's widgets.
#pragma once

#include <QString>
#include <cstdint>

#include "resources/string_table.h"

namespace travik::dialogs::config {

inline QString Text(std::uint32_t id) {
    return QString::fromStdString(resources::LoadString(id));
}

// A text with one "%s" or "%d" filled in.
inline QString TextWith(std::uint32_t id, const QString& value) {
    QString text = Text(id);
    for (const char* placeholder : {"%s", "%d"}) {
        if (const auto at = text.indexOf(QLatin1String(placeholder)); at >= 0) {
            return text.replace(at, 2, value);
        }
    }
    return text;
}

}  // namespace travik::dialogs::config
