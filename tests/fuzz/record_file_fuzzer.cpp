// A record file as the player and vsrtool meet it: RecordFile::Open and
// OpenFirst with every picture read, "vsrtool verify" and "info" (text and
// JSON), then a recovery of a copy. The index must account for every byte
// after the header (pictures, damage, an unfinished tail) with the pictures
// in file order inside the file; the first picture OpenFirst shows is the
// index's; verify passes exactly the files VerifyRecordFile calls sound; and
// recovery keeps every picture the index found, and every byte but an
// unfinished tail, while leaving a file whose header agrees and whose tail
// is clean.
#include <sstream>
#include <string>
#include <vector>

#include "capture/record_index.h"
#include "capture/record_recover.h"
#include "capture/record_verify.h"
#include "fuzz_support.h"
#include "vsrtool.h"

using namespace travik;
using namespace travik::capture;

namespace {

void CheckIndex(const RecordIndex& index, std::uint64_t size) {
    FUZZ_CHECK(index.fileSize == size);
    std::uint64_t frameBytes = 0;
    std::uint64_t previousEnd = kRecordHeaderSize;
    for (const IndexedFrame& frame : index.frames) {
        FUZZ_CHECK(frame.offset >= previousEnd);
        FUZZ_CHECK(frame.End() <= size);
        FUZZ_CHECK(frame.record.length <= kMaxRecordedPicture);
        frameBytes += frame.End() - frame.offset;
        previousEnd = frame.End();
    }
    for (const ByteRange& range : index.damaged) {
        FUZZ_CHECK(range.length > 0 && range.offset + range.length <= size);
    }
    FUZZ_CHECK(kRecordHeaderSize + frameBytes + index.DamagedBytes() + index.cutTailBytes == size);
    FUZZ_CHECK(index.GoodEnd() <= size - index.cutTailBytes);
}

bool SameFrames(const RecordIndex& a, const RecordIndex& b) {
    if (a.frames.size() != b.frames.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        if (a.frames[i].offset != b.frames[i].offset ||
            !(a.frames[i].record == b.frames[i].record)) {
            return false;
        }
    }
    return true;
}

int Tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    return vsrtool::Run(args, out, err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchDirectory() + "fuzz.vsr";
    fuzz::WriteFileBytes(path, data, size);

    RecordFile file;
    const IndexResult opened = file.Open(path);
    const bool isRecordFile = opened.ok();
    FUZZ_CHECK(isRecordFile || opened.error == IndexError::kNotRecordFile);
    if (isRecordFile) {
        const RecordIndex& index = file.index();
        CheckIndex(index, size);
        std::vector<std::uint8_t> picture;
        for (std::size_t i = 0; i < index.frames.size(); ++i) {
            FUZZ_CHECK(file.ReadPicture(i, picture));
            FUZZ_CHECK(picture.size() == index.frames[i].record.length);
            FUZZ_CHECK(
                std::equal(picture.begin(), picture.end(), data + index.frames[i].PictureOffset()));
        }
        FUZZ_CHECK(!file.ReadPicture(index.frames.size(), picture));
    }

    RecordFile first;
    const IndexResult openedFirst = first.OpenFirst(path);
    FUZZ_CHECK(openedFirst.ok() == isRecordFile);
    if (isRecordFile && !first.index().frames.empty()) {
        FUZZ_CHECK(!file.index().frames.empty());
        const IndexedFrame& shown = first.index().frames.front();
        FUZZ_CHECK(shown.offset == file.index().frames.front().offset);
        FUZZ_CHECK(shown.record == file.index().frames.front().record);
    }

    const VerifyReport report = VerifyRecordFile(path);
    FUZZ_CHECK(report.scan.ok() == isRecordFile);
    const int verified = Tool({"verify", path});
    FUZZ_CHECK(verified == (!isRecordFile    ? vsrtool::kExitUnreadable
                            : report.Sound() ? vsrtool::kExitOk
                                             : vsrtool::kExitUnsound));
    FUZZ_CHECK(Tool({"info", path}) ==
               (isRecordFile ? vsrtool::kExitOk : vsrtool::kExitUnreadable));
    (void)Tool({"info", "--json", path});
    (void)Tool({"verify", "--json", path});
    if (!isRecordFile) {
        return 0;
    }

    const RecoverResult dry = RecoverRecordFile(path, true);
    const RecoverResult recovered = RecoverRecordFile(path, false);
    FUZZ_CHECK(dry.ok() && recovered.ok());
    FUZZ_CHECK(dry.changed == recovered.changed && dry.cutBytes == recovered.cutBytes);
    FUZZ_CHECK(recovered.cutBytes == file.index().cutTailBytes);
    RecordFile after;
    FUZZ_CHECK(after.Open(path).ok());
    CheckIndex(after.index(), file.index().KeptEnd());
    FUZZ_CHECK(SameFrames(after.index(), file.index()));
    FUZZ_CHECK(after.index().HeaderAgrees() && after.index().cutTailBytes == 0);
    FUZZ_CHECK(!RecoverRecordFile(path, true).changed);
    return 0;
}
