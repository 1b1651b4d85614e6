// The record file the record benchmarks read: camera-like pictures (a moving
// gradient with some detail, so that they compress to tens of kilobytes
// rather than like flat colour) at 25 a second.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/record_writer.h"
#include "video/picture.h"

namespace travik::bench {

inline constexpr int kSampleWidth = 704;
inline constexpr int kSampleHeight = 288;
inline constexpr int kDistinctPictures = 50;

// Picture `n` as 24-bit rows.
inline std::vector<std::uint8_t> SamplePicture(int n) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(kSampleWidth) * kSampleHeight * 3);
    for (int y = 0; y < kSampleHeight; ++y) {
        for (int x = 0; x < kSampleWidth; ++x) {
            std::uint8_t* p = &rows[(static_cast<std::size_t>(y) * kSampleWidth + x) * 3];
            p[0] = static_cast<std::uint8_t>(x + n * 3);
            p[1] = static_cast<std::uint8_t>((y * 2 + n) ^ (x / 3));
            p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin((x + y + n * 5) / 9.0));
        }
    }
    return rows;
}

// Writes `frames` pictures (the distinct ones in turn) to the record file
// `file`, 40 ms apart.
inline void WriteSampleRecording(const std::string& file, int frames) {
    std::vector<std::vector<std::uint8_t>> jpegs(kDistinctPictures);
    for (int i = 0; i < kDistinctPictures; ++i) {
        video::Picture::EncodeBgrToJpeg(SamplePicture(i).data(), kSampleWidth, kSampleHeight,
                                        jpegs[i], 75);
    }
    capture::RecordFileWriter writer(file, "127.0.0.1");
    writer.OpenNew(1'000'000);
    capture::SystemTime t{2026, 12, 0, 13, 4, 0, 0, 0};
    for (int i = 0; i < frames; ++i) {
        t.second = static_cast<std::uint16_t>(i / 25 % 60);
        t.minute = static_cast<std::uint16_t>(i / 1500);
        t.milliseconds = static_cast<std::uint16_t>(i % 25 * 40);
        writer.WriteFrame(jpegs[i % kDistinctPictures], 6, 1, 1,
                          1'000'000 + 40 * static_cast<std::uint32_t>(i), t);
    }
    writer.Close();
}

inline std::int64_t FileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    return size;
}

}  // namespace travik::bench
