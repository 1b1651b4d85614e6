/*
 * Copies the program folder to another folder so that the copy can run from there.
 * ProgramCopyManifest lists the files: the program files, then the translations placed after
 * "alarm.wav", then the skin tree. CopyProgram copies each of them through a temporary file,
 * reports progress and checks for cancelling between files. Afterwards it points the copied
 * settings file at the new folder. Every failure is collected instead of stopping the copy.
 */
#include "core/program_copy.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/settings.h"
#include "platform/profile.h"

namespace travik {

// Keeps the settings name in kUserFiles the same as kSettingsFileName, so the settings file that
// may come from the user folder is the one rewritten afterwards.
static_assert(std::string_view(kUserFiles[1]) == kSettingsFileName);

namespace {

namespace fs = std::filesystem;

// A folder path without its trailing separators ("/" stays "/").
std::string WithoutTrailingSlash(std::string path) {
    // The size check keeps "/" itself; "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Copies through a temporary file beside the target and renames it over the
// target: a running program there keeps its old file, and no half-copied file
// ever stands under the real name.
std::error_code CopyOne(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    if (error) {
        return error;
    }
    // The temporary file sits in the target's folder, so the rename stays within one directory.
    const fs::path temporary = to.string() + ".copying";
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
    if (!error) {
        fs::rename(temporary, to, error);
    }
    // The temporary file is removed on either failure. The target is only ever replaced by the
    // rename.
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return error;
}

}  // namespace

std::vector<std::string> ProgramCopyManifest(const std::string& sourceDirectory) {
    const fs::path source(sourceDirectory);
    std::vector<std::string> files;
    std::vector<std::string> translations;
    std::error_code error;
    // The error-code form turns an unreadable source folder into no translations instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(source, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == kTranslationExtension) {
            translations.push_back(name);
        }
    }
    std::sort(translations.begin(), translations.end());
    for (const char* name : kProgramFiles) {
        files.emplace_back(name);
        // The translations go right after alarm.wav: with a.lng and b.lng, the order is
        // IPRecord.dat, Setting.ini, alarm.wav, a.lng, b.lng, CtrlFile.ini, and so on.
        if (std::string_view(name) == "alarm.wav") {
            files.insert(files.end(), translations.begin(), translations.end());
        }
    }
    std::vector<std::string> skin;
    // Walks the skin tree and stops at the first error. Each path is relative to the source, such
    // as "BMP/sub/x.bmp"; folders themselves are not listed.
    for (auto it = fs::recursive_directory_iterator(source / kSkinFolder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_directory()) {
            skin.push_back(fs::relative(it->path(), source).string());
        }
    }
    std::sort(skin.begin(), skin.end());
    files.insert(files.end(), skin.begin(), skin.end());
    return files;
}

ProgramCopyResult CopyProgram(const std::string& sourceDirectory, const std::string& destination,
                              const ProgramCopyCallbacks& callbacks,
                              const std::string& userFilesDirectory) {
    ProgramCopyResult result;
    const fs::path source(sourceDirectory);
    const std::string target = WithoutTrailingSlash(destination);
    std::error_code error;
    // Copying onto itself would replace each file with itself, through a
    // truncation on the way.
    if (fs::equivalent(source, target, error)) {
        result.status = ProgramCopyResult::Status::SameFolder;
        return result;
    }
    fs::create_directories(fs::path(target) / kSkinFolder, error);
    if (error) {
        result.failures.push_back({kSkinFolder, error.message()});
        return result;
    }

    // Listed before the first file lands, so a destination inside the
    // program folder does not grow the list.
    const std::vector<std::string> files = ProgramCopyManifest(sourceDirectory);
    result.total = files.size();
    // A missing skin folder is recorded, but copying goes on, so the status ends as Failed.
    if (!fs::is_directory(source / kSkinFolder, error)) {
        // Without its skin the copy would not show a window.
        result.failures.push_back(
            {kSkinFolder, error ? error.message() : std::string("no such folder")});
    }
    bool settingsCopied = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Checked before each file, so cancelling leaves only whole files behind, and the files
        // copied so far stay.
        if (callbacks.cancelled && callbacks.cancelled()) {
            result.status = ProgramCopyResult::Status::Cancelled;
            return result;
        }
        const bool userFile = std::any_of(std::begin(kUserFiles), std::end(kUserFiles),
                                          [&](const char* name) { return files[i] == name; });
        // Only the two user files change their source folder, and only when a user folder is
        // given.
        const fs::path from = userFile && !userFilesDirectory.empty()
                                  ? fs::path(userFilesDirectory) / files[i]
                                  : source / files[i];
        if (const auto failed = CopyOne(from, fs::path(target) / files[i])) {
            result.failures.push_back({files[i], failed.message()});
        } else {
            ++result.copied;
            settingsCopied |= files[i] == kSettingsFileName;
        }
        if (callbacks.progress) {
            // The percentage uses integer division: file 1 of 3 reports 33, and file 3 reports
            // 100. The list is never empty, because the program files are always listed.
            callbacks.progress(static_cast<int>((i + 1) * 100 / files.size()));
        }
    }

    // Only the copied settings file is rewritten: three keys alone would not
    // make a settings file.
    if (settingsCopied) {
        const std::string settings = (fs::path(target) / kSettingsFileName).string();
        const std::string sound = (fs::path(target) / "alarm.wav").string();
        // The && chain stops at the first key that cannot be written.
        const bool written =
            platform::WriteProfileText(settings, kSettingsSection, "Record Path", target) &&
            platform::WriteProfileText(settings, kSettingsSection, "Snapshot Path", target) &&
            platform::WriteProfileText(settings, kSettingsSection, "Alarm Audio New Path III",
                                       sound);
        if (!written) {
            result.failures.push_back({kSettingsFileName, "the folder paths could not be written"});
        }
    }
    result.status = result.failures.empty() ? ProgramCopyResult::Status::Done
                                            : ProgramCopyResult::Status::Failed;
    return result;
}

}  // namespace travik
