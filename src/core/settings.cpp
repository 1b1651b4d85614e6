/*
 * Keeps the program's settings in one section of a settings file, through one table of keys that
 * ties each name to a global or record field with getter and setter closures. EnsureSettingsFile
 * creates the file on first use and fills it from the application profile or the defaults, in a
 * slightly different key order. ReadSettings and SaveSettings walk the same table, in table order,
 * to load and store every value. The table is rebuilt on each call, and its closures refer to
 * g_Globals and the record by reference, so the record must exist before any of these run.
 */
#include "core/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string_view>
#include <vector>

#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "resources/string_ids.h"

namespace travik {
namespace {

// One key of the settings file and where its value lives.
struct Key {
    // The name is both the key in the file and the tag the loops compare against for their special
    // cases, so renaming a key changes both.
    std::string_view name;
    bool isText = false;
    // Integer keys: the default, and whether the default is the global's value
    // at that moment (globals) rather than the fixed table default (record).
    std::int32_t intDefault = 0;
    bool defaultIsCurrent = false;
    std::function<std::int64_t()> getInt;
    std::function<void(std::uint32_t)> setInt;
    // Text keys.
    std::function<std::string()> textDefault;
    std::function<std::string()> getText;
    std::function<void(std::string)> setText;
};

// Integer stored into a field of its own width (values are taken as they come,
// cut to the width like the original stores).
template <typename T>
Key IntKey(std::string_view name, std::int32_t def, std::atomic<T>& field, bool isGlobal = false) {
    Key k;
    k.name = name;
    k.intDefault = def;
    k.defaultIsCurrent = isGlobal;
    // Both closures capture the field by reference, so a Key must not outlive the globals or the
    // record. Widening to 64 bits after the load keeps an unsigned 32-bit field positive when
    // IntText prints it.
    k.getInt = [&field] { return static_cast<std::int64_t>(field.load()); };
    // The 32-bit value is narrowed by the cast: for an 8-bit unsigned field, 300 is stored as 44.
    k.setInt = [&field](std::uint32_t v) { field = static_cast<T>(v); };
    return k;
}

Key TextKey(std::string_view name, SharedText& field, std::function<std::string()> def) {
    Key k;
    k.name = name;
    k.isText = true;
    k.textDefault = std::move(def);
    k.getText = [&field] { return field.Get(); };
    k.setText = [&field](std::string v) { field = std::move(v); };
    return k;
}

std::string AlarmSoundDefault(const AppKernelObject& k) {
    // StartUp gives s_ModuleDirectory a trailing '/', so this names alarm.wav inside that folder.
    return k.s_ModuleDirectory + "alarm.wav";
}

// The keys in table order, which is also the order of loading and saving.
std::vector<Key> KeyTable(AppKernelObject& k) {
    AppGlobals& g = g_Globals;
    // Called when the default is needed, not now, so the path defaults follow the desktop folder
    // read just before the path keys.
    auto desktop = [] { return g_Globals.desktopDirectory.Get(); };
    // The first nine entries must stay exactly the nine names of kFirst in CreateFromProfile,
    // which takes everything from index 9 on as the rest of the table.
    std::vector<Key> keys = {
        IntKey("brightness", 0, g.brightness, true),
        IntKey("contrast", 96, g.contrast, true),
        IntKey("saturation", 0, g.saturation, true),
        IntKey("Image Resolution", 2, g.imageResolution, true),
        TextKey("Username", g.userName, [] { return g_Globals.userName.Get(); }),
        TextKey("ServerIP", g.serverAddress, [] { return g_Globals.serverAddress.Get(); }),
        TextKey("Server Name", g.serverName, [] { return g_Globals.serverName.Get(); }),
        IntKey("ServerPort", 80, g.serverPort, true),
        IntKey("Sub Port Number", 8888, g.subPort, true),
        IntKey("Image Width", 320, k.dw_ImageWidth),
        IntKey("Image Height", 240, k.dw_ImageHeight),
        IntKey("Zoom Ratio", 100, k.w_ZoomRatio),
        IntKey("Frame Rate", 30, k.w_FrameRate),
        IntKey("Target Bit Rate", 400, k.w_TargetBitRate),
        IntKey("Peak Bit Rate", 450, k.w_PeakBitRate),
        IntKey("Control Bit Rate Type", 1, k.w_ControlBitRateType),
        IntKey("Resolution Type", 3, k.b_ResolutionType),
        IntKey("Image Quility", 1, k.b_ImageQualitySetting),
        IntKey("Selected Channel", 1, k.b_SelectedChannel),
        IntKey("Channel 1 Device", 0, k.b_ChannelDevice[0]),
        IntKey("Channel 2 Device", 0, k.b_ChannelDevice[1]),
        IntKey("Last Connection MAC1", 255, k.w_LastConnectionMac1),
        IntKey("Last Connection MAC2", 255, k.w_LastConnectionMac2),
        IntKey("Alarm Trigger Record", 1, k.b_AlarmRecordEnable),
        IntKey("QXC519s Alarm trigger record", 1, k.b_ModelAlarmRecordEnable),
        IntKey("Alarm Enable Button", 3, k.w_AlarmEnableButton),
        IntKey("Alarm Trigger Quality", 1, k.dw_AlarmTriggerQuality),
        IntKey("Alarm Trigger Resolution", 1, k.dw_AlarmTriggerResolution),
        IntKey("Trigger Wav Path LOWORD", 0, k.dw_ConnectionCheckAddress),
        IntKey("Trigger Close Time Hour", 0, k.b_TriggerCloseHour),
        IntKey("Trigger Close Time Min", 0, k.b_TriggerCloseMinute),
        IntKey("Trigger Close Time date", 1, k.b_TriggerCloseDay),
        TextKey("Record Path", k.s_RecordPath, desktop),
        TextKey("Snapshot Path", k.s_SnapshotPath, desktop),
        TextKey("Upgrade Path", k.s_UpgradePath, desktop),
        TextKey("Alarm Audio New Path III", k.s_AlarmAudioPath,
                [&k] { return AlarmSoundDefault(k); }),
        IntKey("Turbo Step", 1, k.b_TurboStep),
    };
    return keys;
}

// The connection-check address is a full 32-bit unsigned number; written as
// signed text, addresses from 128.0.0.0 up would read back as 0.
std::string IntText(const Key& key) {
    const std::int64_t value = key.getInt();
    return std::to_string(value);
}

// Step of the settings start-up: the desktop folder, or message 4056.
void ReadDesktopDirectory() {
    if (auto desktop = platform::DesktopDirectory()) {
        g_Globals.desktopDirectory = *desktop;
    } else {
        // An empty desktop folder then becomes the default for the record and snapshot paths, and
        // ReadSettings leaves those paths empty too.
        g_Globals.desktopDirectory = "";
        ShowMessage(msg::kReadDesktopPathError);
    }
}

bool IsPathKey(std::string_view name) {
    return name == "Record Path" || name == "Snapshot Path" || name == "Upgrade Path" ||
           name == "Alarm Audio New Path III";
}

bool CreateFromProfile(const std::string& path) {
    AppKernelObject& k = *g_lpAppKernelObject;
    // A missing profile path becomes an empty string instead of ending creation.
    const std::string profile = platform::ApplicationProfilePath().value_or("");
    auto keys = KeyTable(k);

    // Creation order: the first nine keys in their own order, then the rest of
    // the table, with "Trigger Wav Path" just before "Trigger Wav Path LOWORD".
    static constexpr std::string_view kFirst[] = {
        "brightness", "contrast",   "saturation",      "Image Resolution", "Username",
        "ServerIP",   "ServerPort", "Sub Port Number", "Server Name"};
    // These pointers into keys stay valid because keys is not resized after this point.
    std::vector<const Key*> order;
    for (auto name : kFirst) {
        for (const auto& key : keys) {
            if (key.name == name) {
                order.push_back(&key);
            }
        }
    }
    // Starts after the nine names above, which are the table's first nine entries, so each key is
    // written once.
    for (std::size_t i = 9; i < keys.size(); ++i) {
        order.push_back(&keys[i]);
    }

    // Every key is still written after a failed write; ok only reports that at least one failed.
    bool ok = true;
    bool desktopRead = false;
    for (const Key* key : order) {
        if (key->name == "Trigger Wav Path LOWORD") {
            // Written only here, never read; both keys go into the same field.
            const auto legacy =
                platform::GetProfileInt(profile, kSettingsSection, "Trigger Wav Path", 0);
            // The LOWORD key read next overwrites this field, with its fixed default 0 when the
            // profile lacks it, so the legacy value survives only in the file under its own name.
            k.dw_ConnectionCheckAddress = legacy;
            ok &= platform::WriteProfileText(path, kSettingsSection, "Trigger Wav Path",
                                             std::to_string(legacy));
        }
        // Read once, before the first path key asks textDefault for the desktop folder.
        if (IsPathKey(key->name) && !desktopRead) {
            ReadDesktopDirectory();
            desktopRead = true;
        }
        if (key->isText) {
            std::string def = key->textDefault();
            // Upgrade Path ignores its desktop default here: it becomes "UnKnown" both when the
            // profile lacks the key and when it holds an empty value.
            if (key->name == "Upgrade Path") {
                def = "UnKnown";
            }
            std::string value = platform::GetProfileText(profile, kSettingsSection, key->name, def);
            if (key->name == "Upgrade Path" && value.empty()) {
                value = "UnKnown";
            }
            key->setText(value);
            ok &= platform::WriteProfileText(path, kSettingsSection, key->name, value);
        } else {
            // Global keys default to their current value, so a key missing from the profile leaves
            // the global as it is; record keys take the table default.
            const std::int32_t def =
                key->defaultIsCurrent ? static_cast<std::int32_t>(key->getInt()) : key->intDefault;
            key->setInt(platform::GetProfileInt(profile, kSettingsSection, key->name, def));
            // Written back through IntText after setInt, so the file gets the narrowed field
            // value, not the raw profile number.
            ok &= platform::WriteProfileText(path, kSettingsSection, key->name, IntText(*key));
        }
    }
    return ok;
}

}  // namespace

std::string UserFilesDirectory() {
    const AppKernelObject& k = *g_lpAppKernelObject;
    // Dereferences the record, so this may only run after StartUp has created it.
    return k.s_UserDirectory.empty() ? k.s_ModuleDirectory : k.s_UserDirectory;
}

std::string SettingsFilePath() {
    return UserFilesDirectory() + kSettingsFileName;
}

bool EnsureSettingsFile() {
    const std::string path = SettingsFilePath();
    // An existing file that opens read-write is left as it is, even when empty or short of keys;
    // ReadSettings then fills the gaps from defaults.
    const int existing = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (existing >= 0) {
        ::close(existing);
        return true;
    }
    // O_EXCL makes this fail when the file appeared meanwhile or exists but could not be opened
    // read-write above. The mode is further cut by the umask.
    const int created = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (created < 0) {
        return false;
    }
    ::close(created);
    // When filling fails, the created file stays, so the next start finds it existing and does not
    // fill it again.
    return CreateFromProfile(path);
}

void ReadSettings() {
    AppKernelObject& k = *g_lpAppKernelObject;
    const std::string path = SettingsFilePath();
    for (const Key& key : KeyTable(k)) {
        if (key.name == "Record Path") {
            // The desktop folder is read just before the path keys.
            ReadDesktopDirectory();
        }
        if (key.isText) {
            key.setText(
                platform::GetProfileText(path, kSettingsSection, key.name, key.textDefault()));
        } else {
            // The same defaults as at creation.
            const std::int32_t def =
                key.defaultIsCurrent ? static_cast<std::int32_t>(key.getInt()) : key.intDefault;
            key.setInt(platform::GetProfileInt(path, kSettingsSection, key.name, def));
        }
        // Alarm Trigger Record comes earlier in the table, so its freshly read value is the one
        // copied.
        if (key.name == "Alarm Enable Button") {
            k.b_AlarmAudioEnable = k.b_AlarmRecordEnable.load();  // the working copy
        }
    }

    const std::string desktop = g_Globals.desktopDirectory.Get();
    // A path key that is present but empty bypasses its default, so empty record and snapshot
    // paths are set to the desktop folder here and an empty upgrade path to "UnKnown". The alarm
    // audio path is left as read.
    if (k.s_RecordPath.Get().empty()) {
        k.s_RecordPath = desktop;
    }
    if (k.s_SnapshotPath.Get().empty()) {
        k.s_SnapshotPath = desktop;
    }
    if (k.s_UpgradePath.Get().empty()) {
        k.s_UpgradePath = "UnKnown";
    }
}

void LoadSettings() {
    ReadSettings();
    AppKernelObject& k = *g_lpAppKernelObject;
    // A folder that can't be made is not reported here; recording reports it.
    if (auto record = k.s_RecordPath.Get(); !record.empty()) {
        platform::MakeDirectories(record);
    }
    if (auto snapshot = k.s_SnapshotPath.Get(); !snapshot.empty()) {
        platform::MakeDirectories(snapshot);
    }
}

bool SaveSettings() {
    AppKernelObject& k = *g_lpAppKernelObject;
    const std::string path = SettingsFilePath();
    bool ok = true;
    // Every key is written even after a failed write; ok turns false if any write failed.
    for (const Key& key : KeyTable(k)) {
        const std::string value = key.isText ? key.getText() : IntText(key);
        ok &= platform::WriteProfileText(path, kSettingsSection, key.name, value);
    }
    return ok;
}

}  // namespace travik
