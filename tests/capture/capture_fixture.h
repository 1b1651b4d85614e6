// A shared record with the pipeline buffers, a record and a snapshot folder,
// a local clock that moves only when told and a disk whose free space the
// test sets; and helpers to read back record files.
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "capture/capture.h"
#include "capture/record_index.h"
#include "capture/system_time.h"
#include "core/startup.h"
#include "support/fakes.h"

namespace travik::capture::testing {

class CaptureTest : public test::KernelTest {
  protected:
    void SetUp() override {
        KernelTest::SetUp();
        ASSERT_TRUE(AllocatePipelineBuffers());
        kernel().s_RecordPath = dir.path() + "rec";
        kernel().s_SnapshotPath = dir.path() + "snap";
        ASSERT_EQ(::mkdir((dir.path() + "rec").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((dir.path() + "snap").c_str(), 0755), 0);
        kernel().lpRecording = &capture;
        kernel().f_ImageStreamOpen = 1;
        SetLocalTimeSource([this] { return now; });
    }
    void TearDown() override {
        SetLocalTimeSource({});
        KernelTest::TearDown();
    }

    CaptureOptions Options() {
        CaptureOptions o;
        o.diskSpace = [this](const std::string&) { return freeBytes; };
        return o;
    }

    // Puts `jpeg` into the show buffer as the assembler would.
    void Show(const std::vector<std::uint8_t>& jpeg) {
        std::memcpy(kernel().lpb_ShowImageBuffer.get(), jpeg.data(), jpeg.size());
        kernel().dw_JPEGImageBufferLength = static_cast<std::uint32_t>(jpeg.size());
    }

    // The first byte after the start-of-image marker of every picture.
    static std::vector<int> PictureMarks(const std::string& path) {
        RecordFile file;
        std::vector<int> marks;
        if (!file.Open(path).ok()) {
            return {-1};
        }
        std::vector<std::uint8_t> picture;
        for (std::size_t i = 0; i < file.index().frames.size(); ++i) {
            file.ReadPicture(i, picture);
            marks.push_back(picture.size() > 2 ? picture[2] : -1);
        }
        return marks;
    }

    std::vector<std::uint32_t> Notices() const {
        std::vector<std::uint32_t> found;
        for (const auto& m : window.Posted()) {
            if (m.id == kMsgCaptureNotice) {
                found.push_back(m.lParam);
            }
        }
        return found;
    }

    std::optional<std::uint64_t> freeBytes = std::uint64_t{1} << 40;
    SystemTime now{2026, 12, 0, 13, 4, 5, 6, 0};
    Capture capture{Options()};
};

// A stand-in picture whose third byte tells which one it is.
inline std::vector<std::uint8_t> Mark(int number, std::size_t size = 24) {
    std::vector<std::uint8_t> jpeg(size, 0x55);
    jpeg[0] = 0xFF;
    jpeg[1] = 0xD8;
    jpeg[2] = static_cast<std::uint8_t>(number);
    jpeg[size - 2] = 0xFF;
    jpeg[size - 1] = 0xD9;
    return jpeg;
}

}  // namespace travik::capture::testing
