// "Setting.ini" read by the start-up (ReadSettings: every key, the defaults,
// the empty-path rules; the folders are left alone), written back by
// SaveSettings and read again: every value must come back. An input of odd
// length serves instead as the application profile from which
// EnsureSettingsFile creates a missing settings file, which must read back as
// created. (Each way reads and writes the file some hundred times; one per
// input keeps the target fast enough to fuzz.)
//
// Values that the profile rules do not keep by design are left out of the
// comparison: texts with blanks at either end or in matching quotes (the
// reader trims and unquotes, the writer writes as is), and negative numbers
// (written signed, read back as 0).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/settings.h"
#include "fuzz_support.h"

using namespace travik;

namespace {

struct Values {
    std::vector<std::int64_t> numbers;
    std::vector<std::string> texts;
};

Values Take() {
    const AppKernelObject& k = *g_lpAppKernelObject;
    const AppGlobals& g = g_Globals;
    Values v;
    v.numbers = {g.brightness,
                 g.contrast,
                 g.saturation,
                 g.imageResolution,
                 g.serverPort,
                 g.subPort,
                 k.dw_ImageWidth,
                 k.dw_ImageHeight,
                 k.w_ZoomRatio,
                 k.w_FrameRate,
                 k.w_TargetBitRate,
                 k.w_PeakBitRate,
                 k.w_ControlBitRateType,
                 k.b_ResolutionType,
                 k.b_ImageQualitySetting,
                 k.b_SelectedChannel,
                 k.b_ChannelDevice[0],
                 k.b_ChannelDevice[1],
                 k.w_LastConnectionMac1,
                 k.w_LastConnectionMac2,
                 k.b_AlarmRecordEnable,
                 k.b_ModelAlarmRecordEnable,
                 k.w_AlarmEnableButton,
                 k.dw_AlarmTriggerQuality,
                 k.dw_AlarmTriggerResolution,
                 k.dw_ConnectionCheckAddress,
                 k.b_TriggerCloseHour,
                 k.b_TriggerCloseMinute,
                 k.b_TriggerCloseDay};
    v.texts = {g.userName.Get(),        g.serverAddress.Get(),  g.serverName.Get(),
               k.s_RecordPath.Get(),    k.s_SnapshotPath.Get(), k.s_UpgradePath.Get(),
               k.s_AlarmAudioPath.Get()};
    return v;
}

bool KeptAsWritten(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    if (!text.empty() && (blank(text.front()) || blank(text.back()))) {
        return false;
    }
    return !(text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
             text.back() == text.front());
}

void ExpectSame(const Values& written, const Values& read) {
    for (std::size_t i = 0; i < written.numbers.size(); ++i) {
        if (written.numbers[i] < 0) {
            FUZZ_CHECK(read.numbers[i] == 0);
        } else {
            FUZZ_CHECK(read.numbers[i] == written.numbers[i]);
        }
    }
    for (std::size_t i = 0; i < written.texts.size(); ++i) {
        FUZZ_CHECK(written.texts[i].size() <= 255);
        if (KeptAsWritten(written.texts[i])) {
            FUZZ_CHECK(read.texts[i] == written.texts[i]);
        }
    }
}

// What the start-up's read makes of empty paths, which creating the file
// stores as they are.
void EmptyPathRules(Values& v) {
    for (std::size_t i : {3, 4}) {
        if (v.texts[i].empty()) {
            v.texts[i] = g_Globals.desktopDirectory.Get();
        }
    }
    if (v.texts[5].empty()) {
        v.texts[5] = "UnKnown";
    }
}

std::string ProfileFolder() {
    return fuzz::ScratchDirectory() + "config/Video web server/";
}

void RemoveFiles() {
    for (const auto& name : {"Setting.ini", "Setting.ini.tmp"}) {
        ::unlink((fuzz::ScratchDirectory() + name).c_str());
    }
    ::unlink((ProfileFolder() + "profile.ini").c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The desktop folder and the application profile inside the scratch folder.
    const std::string& scratch = fuzz::ScratchDirectory();
    ::setenv("HOME", (scratch + "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (scratch + "config").c_str(), 1);
    std::filesystem::create_directories(ProfileFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& scratch = fuzz::ScratchDirectory();

    RemoveFiles();
    if (size % 2 == 1) {
        // The text as the application profile of a first start.
        fuzz::FreshKernel();
        fuzz::WriteFileBytes(ProfileFolder() + "profile.ini", data, size);
        FUZZ_CHECK(EnsureSettingsFile());
        Values created = Take();
        EmptyPathRules(created);
        fuzz::FreshKernel();
        ReadSettings();
        ExpectSame(created, Take());
        return 0;
    }
    // The settings file as found.
    fuzz::FreshKernel();
    fuzz::WriteFileBytes(scratch + "Setting.ini", data, size);
    ReadSettings();
    const Values loaded = Take();
    FUZZ_CHECK(g_lpAppKernelObject->b_AlarmAudioEnable == g_lpAppKernelObject->b_AlarmRecordEnable);
    FUZZ_CHECK(SaveSettings());
    fuzz::FreshKernel();
    ReadSettings();
    ExpectSame(loaded, Take());
    return 0;
}
