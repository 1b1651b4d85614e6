/*
 * Builds record and snapshot file names by joining a folder with a two-digit time stamp and an
 * extension, and derives numbered variants of a name so that an existing file need not be
 * replaced.
 */
#include "capture/record_names.h"

#include <cstdio>

namespace travik::capture {

std::string InFolder(const std::string& folder, const std::string& name) {
    // Only a non-empty folder that already ends in '/' is joined without a separator; an empty
    // folder yields "/" + name.
    if (!folder.empty() && folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

std::string TimeStamp(const SystemTime& t) {
    char text[16];
    // Each field is taken modulo 100, so every part has two digits and the 13 characters plus the
    // terminator fit in 16; year 2003 gives "03".
    std::snprintf(text, sizeof text, "%02u%02u%02uT%02u%02u%02u", t.year % 100u, t.month % 100u,
                  t.day % 100u, t.hour % 100u, t.minute % 100u, t.second % 100u);
    return text;
}

std::string AlarmRecordName(const std::string& folder, const SystemTime& time) {
    return InFolder(folder, "Alarm" + TimeStamp(time) + ".vsr");
}

std::string ManualRecordName(const std::string& folder, const SystemTime& time) {
    return InFolder(folder, TimeStamp(time) + ".vsr");
}

std::string SnapshotName(const std::string& folder, const SystemTime& time) {
    return InFolder(folder, TimeStamp(time) + ".jpg");
}

std::string NumberedName(const std::string& path, unsigned n) {
    if (n == 0) {
        return path;
    }
    const std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, not an extension, so "-n" goes at the end:
    // "a.d/rec" with n 2 gives "a.d/rec-2".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        dot = path.size();
    }
    return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

}  // namespace travik::capture
