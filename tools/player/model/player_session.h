// One open record file in the player: its index, its playback and the
// rendered picture on show, with what the user must be told about damage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "capture/record_index.h"
#include "playback.h"
#include "video/picture.h"

namespace travik::player {

// A picture as shown: top-down blue-green-red rows, fields (704×288,
// 704×240, 640×240) with their lines doubled.
struct ShownPicture {
    const std::uint8_t* rows = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// The shown size of a decoded picture: a field's lines doubled, any other
// size as it is. The record's resolution code only names the size; a picture
// that disagrees with its code is shown by its own size.
struct ShownShape {
    int width = 0;
    int height = 0;
    bool doubled = false;
};
ShownShape ShapeOf(int decodedWidth, int decodedHeight);

struct OpenReport {
    bool opened = false;
    // Refused: why. Opened: what was found damaged (empty for a sound file).
    std::string message;
};

class PlayerSession {
  public:
    PlayerSession();

    // Opens and indexes `path` whole.
    OpenReport Open(const std::string& path);
    // Opens `path` with only its first picture known, so that it shows at
    // once; the index is made by IndexJob (on any thread) and taken by
    // FinishOpen. Until then the file holds one picture.
    OpenReport BeginOpen(const std::string& path);
    // The same for a file that OpenFirst opened on another thread: takes it
    // when it can be played, else keeps the file open before.
    OpenReport Adopt(capture::RecordFile file, const capture::IndexResult& first);
    // Indexes the file BeginOpen opened; owns its own descriptor. A stop
    // request ends it early (its result is then to be dropped).
    using IndexFunction = std::function<capture::IndexResult(int fd, std::stop_token)>;
    std::function<capture::IndexResult(std::stop_token)> IndexJob(IndexFunction index = {}) const;
    // Takes the index; says what the user must know about damage.
    OpenReport FinishOpen(const capture::IndexResult& result);
    bool IsOpen() const { return open_; }
    bool Indexed() const { return indexed_; }
    const capture::RecordFile& file() const { return file_; }
    const capture::IndexedFrame& CurrentFrame() const {
        return file_.index().frames[playback_.Frame()];
    }
    Playback& playback() { return playback_; }
    const Playback& playback() const { return playback_; }

    // The current picture decoded and prepared; nullptr when it can't be read
    // or decoded. Decodes only when the picture changed.
    const ShownPicture* Current();
    // Saves the current picture as the viewer's snapshot does: half-width
    // pictures byte for byte, full-width ones doubled and encoded.
    bool SaveSnapshot(const std::string& path);

  private:
    bool ReadCurrent();

    capture::RecordFile file_;
    Playback playback_;
    void LoadTimeline();

    bool open_ = false;
    bool indexed_ = false;
    video::Picture picture_;
    std::vector<std::uint8_t> jpeg_;
    std::unique_ptr<std::uint8_t[]> doubled_;
    ShownPicture shown_;
    std::size_t shownFrame_ = SIZE_MAX;
    bool shownValid_ = false;
};

// What the user is told about a record file that was opened (empty when it
// is sound).
std::string DamageMessage(const capture::RecordIndex& index);

}  // namespace travik::player
