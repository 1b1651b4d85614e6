// The manifest written beside an export: what was recorded (recorder,
// channel, resolution, quality, times, pauses), the record files the
// pictures came from and the export itself, each with its SHA-256, so that
// whoever receives the export can check that nothing was changed. A JSON
// file named after the export: "NAME.mkv" has "NAME.mkv.manifest.json".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travik::exporting {

inline constexpr char kManifestFormat[] = "travik-export-manifest 1";
inline constexpr char kManifestSuffix[] = ".manifest.json";

struct HashedFile {
    std::string file;  // the name, without a folder
    std::uint64_t bytes = 0;
    std::string sha256;
};

struct ManifestRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct ManifestSource {
    HashedFile hashed;
    std::size_t firstPicture = 0;  // positions of the pictures taken, in the file
    std::size_t lastPicture = 0;
    std::size_t pictures = 0;
    // The state the file was found in: its header matches its pictures, an
    // unfinished picture at its end, unreadable stretches (pictures lost)
    // and frame records read from their copy.
    bool headerCurrent = true;
    std::uint64_t cutTailBytes = 0;
    std::vector<ManifestRange> damaged;
    std::vector<ManifestRange> rebuiltRecords;
};

struct ManifestGap {
    std::size_t afterPicture = 0;  // position in the export
    std::string from, to;          // local times of the pictures on either side
    std::int64_t milliseconds = 0;
};

struct ExportManifest {
    std::string createdBy;
    std::string created;          // local time of the export
    std::string recorderAddress;  // empty when the files don't say
    std::string model;
    std::vector<int> channels;
    std::vector<std::string> resolutions;   // "704x288", in order of appearance
    std::vector<std::string> qualities;     // "high", "middle", "low"
    std::string firstPicture, lastPicture;  // local times
    std::size_t pictures = 0;
    std::size_t leftOut = 0;  // pictures the encoder could not use
    std::int64_t durationMs = 0;
    std::int64_t frameIntervalMs = 0;
    std::vector<ManifestGap> gaps;
    std::vector<ManifestSource> sources;
    HashedFile exported;
    std::string container;  // "matroska" or "mp4"
    std::string video;      // "mjpeg (pictures as recorded)" or "h264"
};

std::string ManifestJson(const ExportManifest& manifest);

// What check-export needs back from a manifest: the files and their hashes.
struct ManifestHashes {
    HashedFile exported;
    std::vector<HashedFile> sources;
};
// Nothing, with `error` saying why, for text that is not such a manifest.
// File names with a folder in them are refused: a manifest from elsewhere
// must not point the check at other files.
std::optional<ManifestHashes> ReadManifestHashes(std::string_view text, std::string& error);

std::string ManifestPathFor(const std::string& exportPath);

}  // namespace travik::exporting
