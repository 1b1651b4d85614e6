// File names of records and snapshots: the folder, a separator when it has
// none at its end, then a time stamp YYMMDD "T" HHMMSS of the local time
// (each part modulo 100, two digits).
#pragma once

#include <string>

#include "capture/system_time.h"

namespace travik::capture {

// `folder` followed by '/' unless it already ends with one.
std::string InFolder(const std::string& folder, const std::string& name);

// "YYMMDDTHHMMSS".
std::string TimeStamp(const SystemTime& time);

std::string AlarmRecordName(const std::string& folder, const SystemTime& time);   // Alarm....vsr
std::string ManualRecordName(const std::string& folder, const SystemTime& time);  // ....vsr
std::string SnapshotName(const std::string& folder, const SystemTime& time);      // ....jpg

// Candidate `n` of a name that must not replace an existing file: the name
// itself for 0, else "-n" inserted before the extension
// ("Alarm031125T025717-1.vsr").
std::string NumberedName(const std::string& path, unsigned n);

// How many numbered candidates a writer tries before it gives up.
inline constexpr unsigned kNameCandidates = 1000;

}  // namespace travik::capture
