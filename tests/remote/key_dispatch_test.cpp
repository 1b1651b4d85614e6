/*
 * Unit tests for turning key names into key indices and for listing the keys a loaded command file
 * gives each model, with no network peer involved.
 */
#include "remote/key_dispatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fakes.h"

namespace travik::remote {
namespace {

// Brackets are optional and case is ignored. Names outside the key table, such as POWER and DEVICE
// NAME, give nullopt. So do an extra trailing character, an empty name and an empty or unclosed
// bracket.
TEST(KeyIndexByName, AcceptsBareBracketedAndAnyCase) {
    struct Case {
        const char* name;
        std::optional<int> index;
    } cases[] = {
        {"PLAY", 53},
        {"[PLAY]", 53},
        {"joystick_left", 54},
        {"[Ch1]", 0},
        {"digital_zoom", 64},
        {"ZOOM_OUT_MAX", 63},
        {"POWER", std::nullopt},
        {"[DEVICE NAME]", std::nullopt},
        {"PLAYX", std::nullopt},
        {"", std::nullopt},
        {"[", std::nullopt},
        {"[]", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyIndexByName(c.name), c.index) << c.name;
    }
}

TEST(RemoteControlKeysOfModel, ListsOnlyKeysWithACommand) {
    test::TempDir dir;
    const std::string path = dir.File("CtrlFile.ini");
    test::WriteFile(path,
                    "[DEVICE NUMBER]\n2\n"
                    "[DEVICE NAME]\nPTZ\n"
                    "[CH2]\n0x02 0x01 0x02\n"
                    "[STOP]\n0x00\n"
                    "[ALARM]\n0x01 0x68\n"
                    "[DEVICE NAME]\n9CH DMR\n"
                    "[EOF]\nEND\n");
    RemoteControl remote;
    ASSERT_TRUE(remote.LoadCommandFile(path));
    // The PTZ entry is expected as model 8. Its [STOP] command is a lone 0x00, which counts as
    // empty, so it is left out while file order is kept for the rest.
    EXPECT_EQ(remote.KeysOfModel(8), (std::vector<std::string>{"[CH2]", "[ALARM]"}));
    EXPECT_TRUE(remote.KeysOfModel(5).empty());   // bound, but no commands
    EXPECT_TRUE(remote.KeysOfModel(9).empty());   // not in the file
    EXPECT_TRUE(remote.KeysOfModel(18).empty());  // no such model
    EXPECT_TRUE(remote.KeysOfModel(-1).empty());
}

}  // namespace
}  // namespace travik::remote
