// The viewer's small display rules that need no recorder.
#include <gtest/gtest.h>

#include "controller/viewer_controller.h"

namespace travik::remote {
namespace {

// The number after the last dot is expected when it is 0 to 255, and a dotless number counts as a
// whole. Anything above 255, too long, empty, ending in a dot or not numeric gives 0.
TEST(ViewerControllerRules, TheAddressShownIsItsLastNumberOrNothing) {
    const struct {
        const char* address;
        int shown;
    } cases[] = {
        {"192.168.1.37", 37},
        {"127.0.0.1", 1},
        {"10.0.0.255", 255},
        {"10.0.0.256", 0},
        {"10.0.0.99999999999", 0},
        {"10.0.0.", 0},
        {"recorder.local", 0},
        {"42", 42},
        {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ViewerController::AddressLastNumber(c.address), c.shown) << c.address;
    }
}

}  // namespace
}  // namespace travik::remote
