// The player's command line: a file, "--at INDEX" before or after it, and
// what is refused.
#include "model/player_arguments.h"

#include <gtest/gtest.h>

namespace travik::player {
namespace {

// Each case gives the arguments, the expected file and start picture, and whether the line is
// refused, which shows as a non-empty error. After --, the next word is taken as a file even if it
// looks like an option. The refused cases are: a missing, negative, non-numeric, empty or
// overflowing index; a second file; and an unknown option.
TEST(PlayerArgumentsTest, FileAndStartPicture) {
    struct Case {
        std::vector<std::string> arguments;
        std::string file;
        std::optional<std::size_t> at;
        bool refused;
    } cases[] = {
        {{}, "", std::nullopt, false},
        {{"/r/a.vsr"}, "/r/a.vsr", std::nullopt, false},
        {{"/r/a.vsr", "--at", "120"}, "/r/a.vsr", 120, false},
        {{"--at", "0", "/r/a.vsr"}, "/r/a.vsr", 0, false},
        {{"--", "--at"}, "--at", std::nullopt, false},  // a file of that name
        {{"/r/a.vsr", "--at"}, "", std::nullopt, true},
        {{"/r/a.vsr", "--at", "-1"}, "", std::nullopt, true},
        {{"/r/a.vsr", "--at", "12x"}, "", std::nullopt, true},
        {{"/r/a.vsr", "--at", ""}, "", std::nullopt, true},
        {{"/r/a.vsr", "--at", "99999999999999999999999"}, "", std::nullopt, true},
        {{"/r/a.vsr", "/r/b.vsr"}, "", std::nullopt, true},
        {{"--start", "3"}, "", std::nullopt, true},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.arguments) {
            // Joins the arguments only for the trace message.
            line += a + " ";
        }
        SCOPED_TRACE(line);
        const PlayerArguments p = ParsePlayerArguments(c.arguments);
        EXPECT_EQ(!p.error.empty(), c.refused) << p.error;
        // File and start picture are compared only for accepted lines.
        if (!c.refused) {
            EXPECT_EQ(p.file, c.file);
            EXPECT_EQ(p.at, c.at);
        }
    }
}

}  // namespace
}  // namespace travik::player
