/*
 * Walks a JPEG from just after FF D8 to its trailing FF D9. It steps over fill bytes and
 * length-less markers and checks that each segment length fits before the end marker. It returns
 * what is wrong first, or an empty string once a scan follows a frame header.
 */
#include "capture/jpeg_markers.h"

#include <cstdint>

namespace travik::capture {
namespace {

// Every marker from C0 to CF is a frame header except C4, C8 and CC, which belong to other
// segments.
bool IsStartOfFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length.
bool StandsAlone(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

}  // namespace

std::string CheckJpegMarkers(ConstBytes jpeg) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        return "no start-of-image marker";
    }
    // The picture ends with FF D9; zero bytes of padding may follow.
    std::size_t end = jpeg.size();
    // Trimming stops at byte 2, so the start marker is never eaten: FF D8 … FF D9 00 00 leaves end
    // at size minus 2.
    while (end > 2 && jpeg[end - 1] == 0x00) {
        --end;
    }
    if (end < 4 || jpeg[end - 2] != 0xFF || jpeg[end - 1] != 0xD9) {
        return "no end-of-image marker";
    }
    bool frame = false;
    std::size_t at = 2;
    // The walk stays two bytes short of end, so the end marker is never read as a segment.
    while (at + 2 <= end - 2) {
        if (jpeg[at] != 0xFF) {
            return "segment without a marker at byte " + std::to_string(at);
        }
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (StandsAlone(marker)) {
            at += 2;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0x00) {
            return "misplaced marker at byte " + std::to_string(at);
        }
        if (at + 4 > end - 2) {
            return "segment cut at byte " + std::to_string(at);
        }
        // The length counts its own two bytes but not the marker. FF E0 00 10 at byte 2 thus moves
        // the walk to 2 + 2 + 16 = 20.
        const std::size_t length = GetU16BE(jpeg, at + 2);
        if (length < 2 || at + 2 + length > end - 2) {
            return "segment length past the end at byte " + std::to_string(at);
        }
        if (IsStartOfFrame(marker)) {
            frame = true;
        }
        // Checking stops at the first scan, because entropy-coded data follows it, not segments.
        if (marker == 0xDA) {
            return frame ? "" : "scan without a frame header";
        }
        at += 2 + length;
    }
    return "no scan";
}

}  // namespace travik::capture
