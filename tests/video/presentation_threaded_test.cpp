/*
 * Tests run the presentation, alarm-record and mailbox threads against the kernel fixture's shared
 * pipeline buffers, semaphores and events. The fixture creates those objects before each test and
 * stops every thread afterwards. Its `Offer` plays the assembler: it takes the show buffer's
 * single unit, fills the buffer and wakes the show thread, then waits for the presentation to give
 * the unit back. The tests check how frames are counted and drawn, that every exit from a
 * presentation returns the buffer, and the statistics texts. They also cover how mailbox codes are
 * serialised and served, and that a pipeline reset or re-login leaves the semaphores and recording
 * in the expected state.
 */
#include "video/presentation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "core/startup.h"
#include "core/supervision.h"
#include "platform/clock.h"
#include "resources/string_ids.h"
#include "support/fakes.h"
#include "video/draw.h"
#include "video/mailbox.h"
#include "video/test_jpeg.h"

namespace travik::video {
namespace {

// Each test gets fresh pipeline objects; the threads are started by the test itself through
// StartThreads, so tests that call SQShowImage directly run without them.
class PresentationThreaded : public test::KernelTest {
  protected:
    void SetUp() override {
        KernelTest::SetUp();
        auto& k = kernel();
        // Buffers and semaphores must exist before the events, and a failure here ends the test
        // before any thread can touch missing handles.
        ASSERT_TRUE(AllocatePipelineBuffers());
        ASSERT_TRUE(CreatePipelineSemaphores());
        // All eight handles are auto-reset events, so one WaitOne consumes a set state and a
        // second wait with timeout 0 tells whether it was set again.
        for (auto* field :
             {&k.h_StartToShowImageEvent, &k.h_EndofShowImageEvent, &k.h_FinishShowImageJobEvent,
              &k.h_StopAlarmRecordEvent, &k.h_EndLoginAnimationEvent, &k.h_ResetGetJPEGImageEvent,
              &k.h_FeedBackForResetEvent, &k.h_AlarmSoundStopEvent}) {
            *field = platform::CreateAutoEvent();
        }
        // The trigger starts empty, so the message thread blocks until a post; the feedback
        // semaphore starts at its maximum of 1, so the first poster can take the mailbox at once.
        k.h_MessageTriggerSemaphore = platform::CreateSemaphore(0, 1);
        k.h_FeedBackMessageTriggerSemaphore = platform::CreateSemaphore(1, 1);
    }
    void TearDown() override {
        auto& k = kernel();
        // Setting the end events first lets the show and alarm-record threads leave their waits,
        // so the 100 ms stops below do not have to cut them off.
        platform::SetEvent(k.h_EndofShowImageEvent);
        platform::SetEvent(k.h_StopAlarmRecordEvent);
        for (auto* thread : {&k.h_ShowImageDataThread, &k.h_AlarmRecordThread,
                             &k.h_MessageHandleThread, &k.h_ReLoginThread}) {
            // The re-login thread is included because a re-login code may have started one.
            platform::StopThread(*thread, 100);
        }
        KernelTest::TearDown();
    }
    void StartThreads(Presenter& presenter, AlarmSoundHooks sound = {}) {
        auto& k = kernel();
        k.h_ShowImageDataThread = platform::CreateThread(Show_Image_Data_Thread, 1000);
        k.h_AlarmRecordThread = platform::CreateThread(Alarm_Record_Thread, 1000);
        k.h_MessageHandleThread = platform::CreateThread(
            [&presenter, sound] { return PalladDlgMessageThread(presenter, sound); }, 1000);
        // The show thread waits for this event before it serves any picture.
        platform::SetEvent(k.h_StartToShowImageEvent);
    }
    // Plays the assembler: one picture into the slot, then waits for it back.
    bool Offer(const std::vector<std::uint8_t>& jpeg) {
        auto& k = kernel();
        // Takes the slot's only unit, as the assembler does before writing the show buffer; false
        // if the unit is not free within 5 s.
        if (platform::WaitOne(k.h_JPEGImageBufferSemaphore, 5000) != 0) {
            return false;
        }
        std::memcpy(k.lpb_ShowImageBuffer.get(), jpeg.data(), jpeg.size());
        k.dw_JPEGImageBufferLength = static_cast<std::uint32_t>(jpeg.size());
        // Publishing the length before this release matters: the show thread reads
        // dw_JPEGImageBufferLength once it is woken.
        platform::ReleaseSemaphore(k.h_JPEGImageBufferRelSemaphore, 1);
        // The slot comes back once the frame was presented.
        if (platform::WaitOne(k.h_JPEGImageBufferSemaphore, 5000) != 0) {
            return false;
        }
        // Puts the unit back so the next Offer, or the next assembler step, can take it.
        platform::ReleaseSemaphore(k.h_JPEGImageBufferSemaphore, 1);
        return true;
    }
};

TEST_F(PresentationThreaded, EveryPictureIsShownOnceAndTheSlotReturnsAlsoForBadOnes) {
    // A fresh statistics window: an old start tick would reset the count mid-test.
    kernel().dw_StatisticStartTick = platform::GetTickCount();
    Presenter presenter;
    StartThreads(presenter);
    ASSERT_TRUE(Offer(testing::MakeFlatJpeg(320, 240, 10, 20, 30)));
    EXPECT_EQ(window.presentedCount(), 1);
    // A zero-timeout wait on the auto event both tests and consumes it, so the timeout at the end
    // shows that later pictures did not set it again.
    EXPECT_EQ(platform::WaitOne(kernel().h_EndLoginAnimationEvent, 0), 0u);  // first picture
    ASSERT_TRUE(Offer({0xFF, 0xD8, 0x01, 0x02}));                            // undecodable
    EXPECT_EQ(window.presentedCount(), 1);
    ASSERT_TRUE(Offer(testing::MakeFlatJpeg(704, 288, 10, 20, 30)));
    EXPECT_EQ(window.presentedCount(), 2);
    ASSERT_TRUE(Offer(testing::MakeFlatJpeg(500, 100, 10, 20, 30)));  // a size that is not drawn
    EXPECT_EQ(window.presentedCount(), 2);
    // The shown-frame count includes all four offered frames, the undecodable one and the one with
    // an undrawn size too, while presentedCount counts only the two drawn.
    EXPECT_EQ(kernel().l_ShownFrameCount.load(), 4);
    EXPECT_EQ(platform::WaitOne(kernel().h_EndLoginAnimationEvent, 0), platform::kWaitTimeout);
}

TEST_F(PresentationThreaded, EveryWayOutOfAPresentationGivesTheShowBufferBack) {
    // The presentation itself returns the buffer's unit, so an early end
    // that forgot it would stop the pipeline for good.
    auto& k = kernel();
    const auto good = testing::MakeFlatJpeg(320, 240, 10, 20, 30);
    const std::vector<std::uint8_t> broken = {0xFF, 0xD8, 0x01, 0x02};
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* jpeg;
        std::uint32_t length;  // 0: the JPEG's own
        bool snapshotFails;
        bool recordingFails;
        bool drawn;
    } cases[] = {
        {"drawn", &good, 0, false, false, true},
        {"undecodable", &broken, 0, false, false, false},
        {"longer than the show buffer", &good, kShowImageBufferSize + 1, false, false, false},
        {"snapshot fails", &good, 0, true, false, false},
        {"recording write fails", &good, 0, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the JPEG's own bytes are copied; the "longer" case then claims a length of one byte
        // over kShowImageBufferSize, which the presentation must refuse without drawing.
        std::memcpy(k.lpb_ShowImageBuffer.get(), c.jpeg->data(), c.jpeg->size());
        k.dw_JPEGImageBufferLength =
            c.length != 0 ? c.length : static_cast<std::uint32_t>(c.jpeg->size());
        // With these flags set, the presentation calls the snapshot hook or the recording-write
        // hook, and both hooks in the Presenter below return false.
        k.f_SnapshotRequest = c.snapshotFails ? 1 : 0;
        k.f_ManualRecording = c.recordingFails ? 1 : 0;
        // A new presenter per case, whose first hook (taking the Picture) and second hook both
        // report failure.
        Presenter presenter({[](Picture&) { return false; }, [] { return false; }});
        // Holds the unit as the assembler would; SQShowImage must give it back on every path,
        // which the wait after the call checks.
        ASSERT_EQ(platform::WaitOne(k.h_JPEGImageBufferSemaphore, 0), 0u);  // the assembler's
        const int before = window.presentedCount();
        presenter.SQShowImage();
        // A failed recording write still counts as drawn, so drawing happens regardless of the
        // write's result.
        EXPECT_EQ(window.presentedCount() - before, c.drawn ? 1 : 0);
        EXPECT_EQ(platform::WaitOne(k.h_JPEGImageBufferSemaphore, 0), 0u);
        // Returns the unit so the next case starts with it free.
        platform::ReleaseSemaphore(k.h_JPEGImageBufferSemaphore, 1);
    }
    // Leaves both flags cleared for the rest of the fixture.
    k.f_SnapshotRequest = 0;
    k.f_ManualRecording = 0;
}

// A window that offers its own 32-bit buffer gets the picture doubled and
// converted straight into it, pixel for pixel the picture of the 24-bit
// path; a window without one still gets blue-green-red rows.
class BufferWindowPort : public test::RecordingWindowPort {
  public:
    // Records the size asked for and hands out the 704 by 576 rows only while offer is true, so
    // one test can cover both paths.
    std::uint32_t* PictureBuffer(int width, int height) override {
        asked = {width, height};
        return offer ? rows.data() : nullptr;
    }
    void PresentPicture(const PresentedPicture& picture) override {
        last = picture;
        RecordingWindowPort::PresentPicture(picture);
    }
    bool offer = true;
    std::vector<std::uint32_t> rows = std::vector<std::uint32_t>(704 * 576);
    std::pair<int, int> asked{};
    PresentedPicture last{};
};

TEST_F(PresentationThreaded, AWindowBufferGetsThePictureOfTheBlueGreenRedPath) {
    BufferWindowPort buffered;
    kernel().lpMainWindow = &buffered;
    // The destructor restores the fixture's window even if an ASSERT leaves the test early.
    struct Restore {
        WindowPort* port;
        ~Restore() { g_lpAppKernelObject->lpMainWindow = port; }
    } restore{&window};
    std::vector<std::uint8_t> bgr(704 * 288 * 3);
    for (std::size_t i = 0; i < bgr.size(); ++i) {
        // Each byte differs from its neighbours, and the i / 2112 term (2112 = 704 × 3 bytes per
        // row) also shifts every row, so a swapped channel, pixel or row shows up.
        bgr[i] = static_cast<std::uint8_t>(i * 5 + i / 2112 * 3);
    }
    const std::vector<std::uint8_t> jpeg = testing::MakeJpeg(bgr, 704, 288, TJPF_BGR);
    Picture decoded;
    ASSERT_TRUE(decoded.Decode(jpeg));
    // The reference is 576 rows high: a 288-row picture is doubled vertically, matching the 704 by
    // 576 size the window is asked for.
    std::vector<std::uint8_t> expected(704 * 576 * 3);
    HotPoint none;
    PresentedPicture reference;
    // The 24-bit path's result, built with the same MMX choice as the thread, serves as the
    // pixel-exact reference for both presentations.
    ASSERT_TRUE(PreparePicture(decoded, expected.data(), expected.size(),
                               kernel().f_MMXAvailable != 0, none, Rect{}, true, reference));

    Presenter presenter;
    StartThreads(presenter);
    ASSERT_TRUE(Offer(jpeg));
    EXPECT_EQ(buffered.asked, (std::pair{704, 576}));
    ASSERT_TRUE(buffered.last.rgb32);
    EXPECT_EQ(buffered.last.pixels, reinterpret_cast<const std::uint8_t*>(buffered.rows.data()));
    for (std::size_t i = 0; i < buffered.rows.size(); ++i) {
        const std::uint8_t* p = &expected[i * 3];
        // Each 32-bit word is opaque alpha over the reference's three bytes; p[0] lands in the low
        // byte, so a reference of B, G, R bytes 1, 2, 3 gives 0xFF030201.
        ASSERT_EQ(buffered.rows[i],
                  0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0])
            << "pixel " << i;
    }

    // Without a window buffer, the presentation falls back to its own 24-bit rows, 704 × 3 = 2112
    // bytes apart.
    buffered.offer = false;
    ASSERT_TRUE(Offer(jpeg));
    EXPECT_FALSE(buffered.last.rgb32);
    EXPECT_EQ(buffered.last.stride, 704 * 3);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffered.last.pixels));
    EXPECT_EQ(buffered.presentedCount(), 2);
}

TEST_F(PresentationThreaded, StatisticsEveryTwoSecondsWithStatusText) {
    auto& k = kernel();
    // With time scaled this far, the few real milliseconds between setting the start tick and the
    // call add almost nothing to the chosen 1999 and 2500 ms.
    platform::ScopedTimeScale frozen(100000.0);  // the tick count all but stands still
    const auto jpeg = testing::MakeFlatJpeg(320, 240, 1, 2, 3);
    std::memcpy(k.lpb_ShowImageBuffer.get(), jpeg.data(), jpeg.size());
    k.dw_JPEGImageBufferLength = static_cast<std::uint32_t>(jpeg.size());
    Presenter presenter;

    // 1999 ms is just under the two-second window, so neither texts nor counters change.
    k.dw_StatisticStartTick = platform::GetTickCount() - 1999;
    k.l_ShownFrameCount = 50;
    presenter.SQShowImage();
    EXPECT_TRUE(window.StatusTexts().empty());  // below two seconds nothing changes

    k.dw_StatisticStartTick = platform::GetTickCount() - 2500;
    // 300000 bytes over 2.5 s is 120000 bytes per second, and 120000 × 8 / 1024 = 937.5, shown as
    // 937 kbps.
    k.l_ReceivedByteCount = 300000;
    k.f_AlarmDisplay = 1;
    k.b_AlarmDetail = 3;
    // The remaining bytes of the 16-char array are zero, so the status text ends after "DISK FULL"
    // and is shown after the "HU:" prefix.
    k.ab_StatusText = std::array<char, 16>{'D', 'I', 'S', 'K', ' ', 'F', 'U', 'L', 'L'};
    presenter.SQShowImage();
    EXPECT_EQ(window.StatusTexts(), std::vector<std::string>{"FR:20.00 fps DR:937 kbps "});
    EXPECT_EQ(window.SecondaryTexts(), std::vector<std::string>{"HU:DISK FULL"});
    EXPECT_EQ(window.AlarmNumbers(), std::vector<int>{3});
    // Closing a window restarts both counters at zero for the next one, and keeps the frame rate.
    EXPECT_EQ(k.l_ShownFrameCount.load(), 0);
    EXPECT_EQ(k.l_ReceivedByteCount.load(), 0);
    EXPECT_FLOAT_EQ(k.f_LastFrameRate.load(), 20.0f);
}

TEST_F(PresentationThreaded, MailboxSerialisesPostersAndServesTheSoundCodes) {
    auto& k = kernel();
    Presenter presenter;
    std::atomic<int> starts{0}, stops{0};
    // The start hook succeeds only on its first call, so the second start below fails; the stop
    // hook only counts.
    StartThreads(presenter, {[&] { return ++starts == 1; }, [&] { ++stops; }});
    // With no sound started, the stop code does not call the stop hook, which is why stops ends at
    // 1.
    PostWindowMessage(kMailboxStopAlarmSound);  // nothing plays: nothing happens
    PostWindowMessage(kMailboxStartAlarmSound);
    PostWindowMessage(kMailboxStopAlarmSound);
    PostWindowMessage(kMailboxStartAlarmSound);  // loading fails: 4096
    PostWindowMessage(kMailboxLayoutChange);
    PostWindowMessage(99);
    // Two posters at once: both codes are served, one after the other.
    Handle other = platform::CreateThread(
        [] {
            PostWindowMessage(kMailboxLayoutChange);
            return 0u;
        },
        1000);
    PostWindowMessage(kMailboxLayoutChange);
    ASSERT_EQ(platform::WaitOne(other, 5000), 0u);
    platform::CloseHandle(other);
    // The last code is done once the mailbox is free again.
    ASSERT_EQ(platform::WaitOne(k.h_FeedBackMessageTriggerSemaphore, 5000), 0u);
    EXPECT_EQ(starts.load(), 2);
    EXPECT_EQ(stops.load(), 1);
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4096});
    int layouts = 0;
    for (const auto& m : window.Posted()) {
        layouts += m.id == kMsgLayoutChange;
    }
    // Three layout posts give exactly three layout messages, so neither concurrent poster lost its
    // code.
    EXPECT_EQ(layouts, 3);
}

// A message service whose boxes wait for a person who never comes, unless
// the test lets them go; notices (shown without waiting) are only counted.
class PersonWaitingMessages : public MessageService {
  public:
    PersonWaitingMessages() : closed_(platform::CreateAutoEvent()) {}
    ~PersonWaitingMessages() override { platform::CloseHandle(closed_); }
    // Counts the call, then blocks until CloseAll sets the event, like a box nobody clicks.
    void ShowMessage(std::uint32_t) override {
        ++waiting;
        platform::WaitOne(closed_, platform::kInfinite);
    }
    void NotifyMessage(std::uint32_t number) override {
        std::lock_guard guard(lock_);
        notices_.push_back(number);
    }
    // Eight sets, so up to that many boxes shown one after another can be let go.
    void CloseAll() {
        for (int i = 0; i < 8; ++i) {
            platform::SetEvent(closed_);
        }
    }
    std::vector<std::uint32_t> Notices() const {
        std::lock_guard guard(lock_);
        return notices_;
    }
    // Stays 0 unless ShowMessage was called, that is, unless a blocking box was opened.
    std::atomic<int> waiting{0};

  private:
    platform::Handle closed_;
    mutable std::mutex lock_;
    std::vector<std::uint32_t> notices_;
};

TEST_F(PresentationThreaded, AFailedAlarmSoundKeepsTheMailboxServingWhileItsBoxIsOpen) {
    auto& k = kernel();
    PersonWaitingMessages person;
    k.lpMessageService = &person;
    Presenter presenter;
    // The start hook always fails, so the start code leads to message 4096.
    StartThreads(presenter, {[] { return false; }, [] {}});
    PostWindowMessage(kMailboxStartAlarmSound);  // loading fails: 4096
    // The next code, from another thread as Disconnect posts it, gets
    // through although nobody has clicked the box.
    Handle other = platform::CreateThread(
        [] {
            PostWindowMessage(kMailboxStopAlarmSound);
            return 0u;
        },
        1000);
    // The second post returns only after the mailbox was freed, so a box blocking the mailbox
    // thread would make this wait time out.
    const bool returned = platform::WaitOne(other, 1000) == 0;
    person.CloseAll();  // lets a waiting thread go, so that the test can end either way
    EXPECT_TRUE(returned) << "the mailbox waits on a person";
    EXPECT_EQ(platform::WaitOne(other, 5000), 0u);
    platform::CloseHandle(other);
    // No blocking box was opened: the failure was reported as a notice instead.
    EXPECT_EQ(person.waiting.load(), 0);
    EXPECT_EQ(person.Notices(), std::vector<std::uint32_t>{msg::kLoadAlarmSoundFailed});
    // Restores the fixture's message service before `person` is destroyed.
    k.lpMessageService = &messages;
}

TEST_F(PresentationThreaded, ABoundedPostGivesUpWhileTheSlotStaysBusy) {
    auto& k = kernel();
    // No message thread: the first post takes the slot and nobody frees it.
    ASSERT_TRUE(TryPostWindowMessage(kMailboxLayoutChange, 0));
    EXPECT_FALSE(TryPostWindowMessage(kMailboxStopAlarmSound, 20));
    // The refused post left the first code in place.
    EXPECT_EQ(k.dw_MessageTriggerCode.load(), kMailboxLayoutChange);
}

TEST_F(PresentationThreaded, APresentationThatOutlastsAResetDoesNotFreeTheNewShowBuffer) {
    auto& k = kernel();
    // The handles Process_Control_Thread and the reset request use, which the fixture does not
    // create.
    for (auto* field : {&k.h_StartToGetJpegImageEvent, &k.h_EndofGetJpegImageEvent, &k.h_TimerEvent,
                        &k.h_LifeTimeEndEvent, &k.h_NotifyGetJPEGImageThreadResetEvent}) {
        *field = platform::CreateAutoEvent();
    }
    const auto jpeg = testing::MakeFlatJpeg(320, 240, 10, 20, 30);
    std::memcpy(k.lpb_ShowImageBuffer.get(), jpeg.data(), jpeg.size());
    k.dw_JPEGImageBufferLength = static_cast<std::uint32_t>(jpeg.size());
    // Manual recording makes the presentation call the recording hook, which blocks until the test
    // releases it.
    k.f_ManualRecording = 1;
    // A slow recording write holds the presentation until released.
    const Handle entered = platform::CreateAutoEvent();
    const Handle release = platform::CreateAutoEvent();
    Presenter presenter({{}, [&] {
                             platform::SetEvent(entered);
                             platform::WaitOne(release, 10000);
                             return true;
                         }});
    // The picture's unit, taken as the assembler takes it.
    const Handle oldBuffer = k.h_JPEGImageBufferSemaphore;
    // Taking the old unit lets the presentation's eventual release be aimed at the old semaphore.
    ASSERT_EQ(platform::WaitOne(oldBuffer, 0), 0u);
    Handle presenting = platform::CreateThread(
        [&] {
            presenter.SQShowImage();
            return 0u;
        },
        1000);
    // The presentation is now inside the recording write and holds the old buffer's turn.
    ASSERT_EQ(platform::WaitOne(entered, 5000), 0u);

    ThreadBodies none;  // the rebuilt pipeline has no stages here
    k.h_ProcessControlThread =
        platform::CreateThread([&] { return Process_Control_Thread(none); }, 1000);
    // The reset rebuilds the pipeline while the presentation is still blocked, replacing the show
    // buffer's semaphore.
    ASSERT_TRUE(RequestPipelineReset(5000));
    ASSERT_NE(k.h_JPEGImageBufferSemaphore.load(), oldBuffer);
    // The new assembler fills the new pipeline's show buffer meanwhile.
    ASSERT_EQ(platform::WaitOne(k.h_JPEGImageBufferSemaphore, 0), 0u);

    platform::SetEvent(release);
    ASSERT_EQ(platform::WaitOne(presenting, 5000), 0u);
    // The old presentation's end belongs to the old semaphore, which is
    // gone: the new buffer is not given back under the new assembler.
    EXPECT_EQ(platform::WaitOne(k.h_JPEGImageBufferSemaphore, 0), platform::kWaitTimeout);

    platform::CloseHandle(presenting);
    platform::StopThread(k.h_ProcessControlThread, 0);
    for (Handle h : {entered, release}) {
        platform::CloseHandle(h);
    }
    for (auto* field : {&k.h_StartToGetJpegImageEvent, &k.h_EndofGetJpegImageEvent, &k.h_TimerEvent,
                        &k.h_LifeTimeEndEvent, &k.h_NotifyGetJPEGImageThreadResetEvent}) {
        // Closes and clears the extra handles so no later test sees them.
        platform::CloseAndClear(*field);
    }
}

// The session's side, as start-up installs it: counts what the pipeline asks.
struct CountingReLogin final : ReLoginPort {
    std::atomic<int> started{0};
    // Always succeeds, so the pipeline's re-login path runs to its end.
    bool StartAfterLostConnection() override {
        ++started;
        return true;
    }
    void StopForShutdown(std::uint32_t) override {}
};

TEST_F(PresentationThreaded, ReLoginCodeResetsThePipelineAndLeavesTheRecordingToResume) {
    // Also shortens the long waits below, which bound the hand-shake rather than being expected to
    // elapse.
    platform::ScopedTimeScale fast(0.01);  // the 3000 ms wait for the reset's answer
    auto& k = kernel();
    test::CountingRecordingPort recording;
    k.lpRecording = &recording;
    CountingReLogin relogin;
    k.lpReLogin = &relogin;
    Presenter presenter;
    StartThreads(presenter);
    // Both cases run against the same threads; only the simulated supervisor's behaviour changes.
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "reset answered" : "reset nobody answers");
        test::RecordingWindowPort shown;
        k.lpMainWindow = &shown;
        k.f_ManualRecording = 1;
        k.f_ResumeRecording = 0;
        // Cleared per case so each case's count of deleted writers starts at zero.
        recording.manualDeleted = 0;
        // Process_Control_Thread's side of the hand-shake, when it answers.
        std::atomic<Handle> supervisor{platform::CreateThread(
            [&k, answered] {
                // The supervisor answers the reset only in the answered case; otherwise the
                // re-login path must time out by itself.
                if (platform::WaitOne(k.h_ResetGetJPEGImageEvent, 500000) == 0 && answered) {
                    platform::SetEvent(k.h_FeedBackForResetEvent);
                }
                return 0u;
            },
            1000)};
        PostWindowMessage(kMailboxReLogin);
        // Served once the mailbox is free again.
        ASSERT_EQ(platform::WaitOne(k.h_FeedBackMessageTriggerSemaphore, 500000), 0u);
        // Returns the feedback unit so the next case's post can take the mailbox.
        platform::ReleaseSemaphore(k.h_FeedBackMessageTriggerSemaphore, 1);
        platform::StopThread(supervisor, 0);
        // The writer goes only with an answered reset; the recording is resumed either way.
        EXPECT_EQ(recording.manualDeleted.load(), answered ? 1 : 0);
        EXPECT_EQ(k.f_ResumeRecording.load(), 1u);
        const std::vector<test::ButtonState> connected = {{WindowButton::Connect, 1, ""}};
        EXPECT_EQ(shown.ButtonStates(WindowButton::Connect),
                  answered ? connected : std::vector<test::ButtonState>());
        const auto record = shown.ButtonStates(WindowButton::Record);
        ASSERT_FALSE(record.empty());
        EXPECT_EQ(record.front(), (test::ButtonState{WindowButton::Record, 0, "RECORD"}));
        // exchange resets the count, so the second case checks its own single re-login.
        EXPECT_EQ(relogin.started.exchange(0), 1) << "the session is asked for one re-login";
        // `shown` ends with this iteration, so the main window goes back to the fixture's before
        // it is destroyed.
        k.lpMainWindow = &window;
    }
    k.lpRecording = nullptr;
    k.lpReLogin = nullptr;
}

}  // namespace
}  // namespace travik::video
