// The example command file: one "4CH DVR" device with a power command and
// the keys of a four-channel recorder.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "remote/ctrl_file.h"

namespace travik::remote {

namespace {

// The template's top part; the loader drops every ";" line, and upper-cases the headers and names,
// so "[Device Number]" reads as "[DEVICE NUMBER]".
constexpr std::string_view kHeader =
    ";=====================================================================\n"
    ";=  This file is used to assign our video's device.\n"
    ";=  Device Number can't be less than active device.\n"
    ";=  Last column must be blank, otherwise it will be wrong.\n"
    ";=  At least one [End] command at end of this file. it mean the end of\n"
    ";=  file.\n"
    ";=  Notice : Each server CtrlFile.ini need to synchronization.\n"
    ";=  The order of command queue:\n"
    ";=  (Length) (Command1...Command2...) (Repeat times) (Repeat interval)\n"
    ";=  Length mean Command number.\n"
    ";=  '%d'      :     it is reserved for Kor_Vex to choose Device ID.\n"
    ";=  ';'       :     comment.\n"
    ";=  '[]'      :     Mark of command name.\n"
    ";=  '%0~%9'   :     Reserve value (only support 10 item).\n"
    ";=  End       :     end of device.\n"
    ";=====================================================================\n"
    "\n"
    "[Device Number]\n"
    "1\n"
    "\n"
    "[Parameter]\n"
    "%0 = 0x11\n"
    "\n"
    ";;;;;;;;;;;;;;;;;;;;;;;;\n"
    ";;;;    Device 1    ;;;;\n"
    ";;;;;;;;;;;;;;;;;;;;;;;;\n"
    "\n"
    "[Device Name]\n"
    "4CH DVR\n"
    "\n"
    "[Power]\n"
    "0x05    0xFF    0xC0    0x%d    0x57    0x7F\n"
    "\n"
    ";Channel Panel : MAX = 18\n"
    "[Channel]\n";

// A key line; key byte 0 marks an undefined key (length 0x00).
std::string CommandLine(int keyByte) {
    char text[64];
    // "%%d" prints a literal "%d", the placeholder byte. A zero key byte also gives length byte
    // 0x00, which the loader reads as "no command", so the rest of that line is ignored. Key byte
    // 0x51 gives "0x05 0xFF 0xC0 0x%d 0x51 0x7F", five bytes with the third as a placeholder.
    std::snprintf(text, sizeof text, "0x%02X    0xFF    0xC0    0x%%d    0x%02X    0x7F\n",
                  keyByte == 0 ? 0 : 5, keyByte);
    return text;
}

struct TemplateKey {
    std::string_view section;
    int keyByte;
};

// Each pair becomes a section header followed by its command line; the names must match
// kSectionNames exactly once upper-cased, or their lines fall into no section.
constexpr TemplateKey kViewPanel[] = {
    {"[4CUT]", 0},      {"[9CUT]", 0},   {"[16CUT]", 0},   {"[PIP]", 0x70},   {"[POP]", 0x5A},
    {"[71013]", 0},     {"[AUTO]", 0},   {"[ESC]", 0},     {"[VCR]", 0},      {"[LIVE]", 0},
    {"[QUAD]", 0x51},   {"[FREEZE]", 0}, {"[ZOOM_IN]", 0}, {"[ZOOM_OUT]", 0}, {"[FOCUS_IN]", 0},
    {"[FOCUS_OUT]", 0}, {"[PLUSE]", 0},  {"[MINUS]", 0},
};

constexpr TemplateKey kControlPanel[] = {
    {"[ZOOM]", 0x5A},           {"[SELECT]", 0},
    {"[LOCK]", 0x4B},           {"[SEARCH]", 0x73},
    {"[ENTER]", 0x0D},          {"[STOP]", 0x4E},
    {"[RECORD]", 0x72},         {"[REW]", 0x4C},
    {"[FAST]", 0x52},           {"[PAUSE]", 0x55},
    {"[SLOW]", 0x53},           {"[PLAY]", 0x50},
    {"[JOYSTICK_LEFT]", 0x4C},  {"[JOYSTICK_UP]", 0x55},
    {"[JOYSTICK_MENU]", 0x4D},  {"[JOYSTICK_DOWN]", 0x4E},
    {"[JOYSTICK_RIGHT]", 0x52},
};

// CH1..CH16, then the upper-row PIP and Quad keys.
constexpr int kChannelPanel[18] = {0x31, 0x32, 0x33, 0x34, 0, 0, 0, 0,    0,
                                   0,    0,    0,    0,    0, 0, 0, 0x70, 0x51};

void AppendSections(std::string& text, std::span<const TemplateKey> keys) {
    for (const auto& key : keys) {
        text.append(key.section);
        text += '\n';
        // CommandLine already ends in a line feed, so the next one leaves a blank line between
        // sections, which the loader skips.
        text += CommandLine(key.keyByte);
        text += '\n';
    }
}

}  // namespace

std::string CtrlFileTemplateText() {
    std::string text(kHeader);
    for (int keyByte : kChannelPanel) {
        text += CommandLine(keyByte);
    }
    text += "\n;View Panel : MAX = 18\n";
    AppendSections(text, kViewPanel);
    text += ";Control Panel : MAX = 17\n";
    AppendSections(text, kControlPanel);
    // "End" under "[EOF]" is what makes LoadCtrlFile report success for this text.
    text +=
        "; Device Setting\n"
        "[DISPLAY]\n"
        "0x01\n"
        "\n"
        "[EOF]\n"
        "End\n";
    return text;
}

bool WriteCtrlFileTemplate(const std::string& path, const ShowMessageFn& showMessage) {
    const std::string text = CtrlFileTemplateText();
    // Binary mode keeps the line feeds as they are, and trunc replaces any earlier file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
    }
    // Checked after close, so a failed open, write or close all report 4009.
    if (!file) {
        showMessage(kMsgCtrlFileCreateFailed);
        return false;
    }
    return true;
}

}  // namespace travik::remote
