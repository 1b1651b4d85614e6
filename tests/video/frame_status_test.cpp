#include "video/frame_status.h"

#include <gtest/gtest.h>

#include "video/pipeline_fixture.h"

namespace travik::video {
namespace {

using test::PostedMessage;

class FrameStatus : public test::KernelTest {
  protected:
    void SetUp() override {
        KernelTest::SetUp();
        kernel().lpMainWindow = &port;
        // As the stream already stands, so that only the alarm part speaks.
        kernel().b_CurrentChannel = 1;
        kernel().b_ImageQuality = 2;
    }

    void Evaluate(std::uint8_t flags, std::uint8_t channel = 1, std::uint8_t quality = 'K') {
        FrameHeader h;
        h.flags = flags;
        h.channel = channel;
        h.quality = quality;
        h.width = 999;  // leaves the picture size alone
        EvaluateFrameStatus(h, state, [] { return LocalTimeFields{}; });
    }

    test::LayoutPort port;
    FrameStatusState state;
};

TEST_F(FrameStatus, BranchesByUserLevelDeviceAndModel) {
    struct Case {
        const char* name;
        std::uint16_t userLevel;
        std::uint8_t device;  // on the selected channel
        std::uint8_t type;
        std::uint32_t recording, retr;
        std::uint8_t flags;
        std::vector<PostedMessage> posted;
        std::uint32_t alarmSignal, recordingAfter;
    } cases[] = {
        // Device 15: R.E.T.R. follows the stream; no recording outside 0x84.
        {"alarm channel, plain model", 0, 15, '2', 0, 0, 0x12, {}, 1, 0},
        {"alarm channel, R.E.T.R. turned on", 0, 15, '2', 0, 0, 0x13, {{0x407, 1, 0}}, 1, 0},
        {"alarm channel, R.E.T.R. turned off", 0, 15, 's', 0, 1, 0x00, {{0x407, 0, 0}}, 0, 0},
        // Model "2": recording starts with the alarm and ends with it, whatever
        // R.E.T.R. says meanwhile.
        {"model 2 alarm", 0, 3, '2', 0, 0, 0x12, {{0x403, 0, 0}}, 1, 1},
        // The "alarm over" names the recording it ends: the one the case
        // before started, number 1.
        {"model 2 alarm goes on, R.E.T.R. off", 0, 3, '2', 1, 0, 0x12, {}, 1, 1},
        {"model 2 alarm goes on, R.E.T.R. on", 0, 3, '2', 1, 1, 0x13, {}, 1, 1},
        {"model 2 alarm over, R.E.T.R. on", 0, 3, '2', 1, 1, 0x01, {{0x406, 1, 2}}, 0, 1},
        {"model 2 alarm over, R.E.T.R. off", 0, 3, '2', 1, 0, 0x00, {{0x406, 1, 2}}, 0, 1},
        // Models q r s v w and 0x8A: the alarm state only.
        {"model s", 0, 3, 's', 0, 0, 0x12, {}, 1, 0},
        {"model 0x8A", 0, 3, 0x8A, 0, 0, 0x12, {}, 1, 0},
        {"other model", 0, 3, 'A', 0, 0, 0x12, {}, 0, 0},
        {"user level 500", 500, 15, '2', 0, 0, 0x13, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LayoutPort fresh;
        kernel().lpMainWindow = &fresh;
        AppKernelObject& k = kernel();
        k.w_UserLevel = c.userLevel;
        k.b_ChannelDevice[0] = c.device;
        k.b_DeviceType = c.type;
        k.f_AlarmRecording = c.recording;
        k.f_RETREnable = c.retr;
        k.f_AlarmSignal = 0;
        Evaluate(c.flags);
        EXPECT_EQ(fresh.Posted(), c.posted);
        EXPECT_EQ(k.f_AlarmSignal.load(), c.alarmSignal);
        EXPECT_EQ(k.f_AlarmRecording.load(), c.recordingAfter);
    }
}

TEST_F(FrameStatus, AlarmDetailIsKeptUntilTheWindowClearsTheDisplay) {
    AppKernelObject& k = kernel();
    k.b_DeviceType = 's';
    FrameHeader h;
    h.channel = 1;
    h.flags = 0x12;
    h.alarmDetail = 9;
    EvaluateFrameStatus(h, state, {});
    EXPECT_EQ(k.b_AlarmDetail.load(), 9);
    h.flags = 0;
    h.alarmDetail = 4;  // not an alarm: the detail byte is not taken
    EvaluateFrameStatus(h, state, {});
    EXPECT_EQ(k.f_AlarmSignal.load(), 0u);
    EXPECT_EQ(k.f_AlarmDisplay.load(), 1u);
    EXPECT_EQ(k.b_AlarmDetail.load(), 9);
    EXPECT_EQ(k.b_LastAlarmDetail.load(), 0);
}

TEST_F(FrameStatus, ChannelAndQualityFollowTheStream) {
    AppKernelObject& k = kernel();
    k.f_ChannelAlarmAction[1] = 1;
    Evaluate(0x01, 2, 'U');
    EXPECT_EQ(port.States(WindowButton::ChannelSelect), std::vector<int>{2});
    EXPECT_EQ(port.States(WindowButton::Quality), std::vector<int>{0});
    EXPECT_EQ(port.Refreshes(), 1);
    EXPECT_EQ(k.b_SelectedChannel.load(), 2);
    EXPECT_EQ(k.b_CurrentChannel.load(), 2);
    EXPECT_EQ(k.b_ImageQuality.load(), 1);
    EXPECT_EQ(k.b_ImageQualitySetting.load(), 1);
    EXPECT_FALSE(state.dropPicture);
    // The channel alarm action is looked up on the newly selected channel;
    // its message comes on the next frame.
    EXPECT_EQ(port.Posted(), std::vector<PostedMessage>{});
    Evaluate(0x01, 2, 'U');
    EXPECT_EQ(port.Posted(), (std::vector<PostedMessage>{{0x40B, 0, 0}}));
    // Unknown channel and quality bytes change nothing; channel 0 drops.
    Evaluate(0x00, 3, 'x');
    EXPECT_EQ(k.b_CurrentChannel.load(), 2);
    EXPECT_EQ(k.b_ImageQuality.load(), 1);
    EXPECT_FALSE(state.dropPicture);
    Evaluate(0x00, 0, 'U');
    EXPECT_TRUE(state.dropPicture);
    EXPECT_EQ(k.b_CurrentChannel.load(), 2);
}

}  // namespace
}  // namespace travik::video
