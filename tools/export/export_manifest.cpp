/*
 * Builds the manifest's JSON text from an ExportManifest and reads back from such text only what a
 * check needs: the names, sizes and digests of the export and of its sources. ManifestJson writes
 * the objects in a fixed key order, indented by two, with a final newline. ReadManifestHashes
 * checks the format tag first, then validates each hashed entry through ReadHashed and stops at
 * the first bad one with error set.
 */
#include "export_manifest.h"

#include "json.h"
#include "json_reader.h"

namespace travik::exporting {
namespace {

using ctl::Json;

// The three keys shared by the export and every source; the callers Add their own fields to the
// returned object.
Json Hashed(const HashedFile& f) {
    return Json::Object{{"file", f.file}, {"bytes", f.bytes}, {"sha256", f.sha256}};
}

template <typename T>
Json List(const std::vector<T>& values) {
    Json list = Json::MakeArray();
    for (const T& v : values) {
        list.Push(Json(v));
    }
    return list;
}

Json Ranges(const std::vector<ManifestRange>& ranges) {
    Json list = Json::MakeArray();
    for (const auto& r : ranges) {
        list.Push(Json::Object{{"offset", r.offset}, {"length", r.length}});
    }
    return list;
}

// Accepts a single path component only: no '/' and no NUL (the two-character string makes
// find_first_of look for the NUL as well), and not "." or "..", so every accepted name resolves
// inside the manifest's folder.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// Lowercase digits only: a digest with uppercase hexadecimal digits is refused.
bool IsSha256(const std::string& hex) {
    return hex.size() == 64 && hex.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A null v, as Find gives for a missing key, gets the same error as an object lacking a field;
// what names the entry in each message.
std::optional<HashedFile> ReadHashed(const JsonValue* v, const char* what, std::string& error) {
    const auto file = v != nullptr ? v->StringAt("file") : std::nullopt;
    const auto sha = v != nullptr ? v->StringAt("sha256") : std::nullopt;
    const auto bytes = v != nullptr ? v->CountAt("bytes") : std::nullopt;
    if (!file || !sha || !bytes) {
        error = std::string(what) + " lacks its file, bytes or sha256";
        return std::nullopt;
    }
    if (!PlainName(*file)) {
        error = std::string(what) + " names a file outside the manifest's folder: " + *file;
        return std::nullopt;
    }
    if (!IsSha256(*sha)) {
        error = std::string(what) + " has a SHA-256 that is not 64 hexadecimal digits";
        return std::nullopt;
    }
    return HashedFile{*file, *bytes, *sha};
}

}  // namespace

std::string ManifestJson(const ExportManifest& m) {
    Json gaps = Json::MakeArray();
    for (const auto& g : m.gaps) {
        gaps.Push(Json::Object{{"after_picture", g.afterPicture},
                               {"from", g.from},
                               {"to", g.to},
                               {"milliseconds", g.milliseconds}});
    }
    Json sources = Json::MakeArray();
    for (const auto& s : m.sources) {
        Json source = Hashed(s.hashed);
        source.Add("first_picture", s.firstPicture);
        source.Add("last_picture", s.lastPicture);
        source.Add("pictures", s.pictures);
        // The header state is written as the word "current" or "stale", not as a boolean.
        source.Add("header", s.headerCurrent ? "current" : "stale");
        source.Add("cut_tail_bytes", s.cutTailBytes);
        source.Add("damaged", Ranges(s.damaged));
        source.Add("rebuilt_records", Ranges(s.rebuiltRecords));
        sources.Push(std::move(source));
    }
    Json exported = Hashed(m.exported);
    exported.Add("container", m.container);
    exported.Add("video", m.video);
    exported.Add("captions", "local date and time of every picture");
    // An empty recorder address becomes JSON null rather than an empty string.
    Json root = Json::Object{
        {"format", kManifestFormat},
        {"created_by", m.createdBy},
        {"created", m.created},
        {"recorder",
         Json::Object{{"address", m.recorderAddress.empty() ? Json() : Json(m.recorderAddress)},
                      {"model", m.model}}},
        {"channels", List(m.channels)},
        {"resolutions", List(m.resolutions)},
        {"qualities", List(m.qualities)},
        {"first_picture", m.firstPicture},
        {"last_picture", m.lastPicture},
        {"pictures", m.pictures},
        {"duration_ms", m.durationMs},
        {"frame_interval_ms", m.frameIntervalMs},
        {"gaps", gaps},
        {"sources", sources},
        {"export", exported},
    };
    // The key is present only when some picture was left out.
    if (m.leftOut > 0) {
        root.Add("pictures_left_out", m.leftOut);
    }
    return root.Dump(2) + "\n";
}

std::optional<ManifestHashes> ReadManifestHashes(std::string_view text, std::string& error) {
    std::string why;
    const std::optional<JsonValue> root = ParseJson(text, why);
    if (!root) {
        error = "not JSON: " + why;
        return std::nullopt;
    }
    // A missing or non-string format compares as an empty optional and fails the same way.
    if (root->StringAt("format") != std::optional<std::string>(kManifestFormat)) {
        error = "not an export manifest";
        return std::nullopt;
    }
    ManifestHashes hashes;
    const auto exported = ReadHashed(root->Find("export"), "the export", error);
    if (!exported) {
        return std::nullopt;
    }
    hashes.exported = *exported;
    const JsonValue* sources = root->Find("sources");
    // sources must be an array; an empty array is accepted and yields no sources.
    if (sources == nullptr || sources->kind != JsonValue::Kind::kArray) {
        error = "the manifest lists no source files";
        return std::nullopt;
    }
    // A single bad source entry rejects the whole manifest; ReadHashed has already set error.
    for (const JsonValue& s : sources->items) {
        const auto source = ReadHashed(&s, "a source file", error);
        if (!source) {
            return std::nullopt;
        }
        hashes.sources.push_back(*source);
    }
    return hashes;
}

std::string ManifestPathFor(const std::string& exportPath) {
    return exportPath + kManifestSuffix;
}

}  // namespace travik::exporting
