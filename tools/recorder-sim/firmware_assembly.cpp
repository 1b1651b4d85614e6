/*
 * Parses the text header of firmware chunks and assembles the chunks into one image.
 * ParseChunkHeader checks the ranges, and the caller verifies the checksum before calling
 * FirmwareAssembly::Accept. Accept stores each chunk in its numbered slot and joins the slots in
 * order once every slot is filled. A cancel, or a chunk with a different count, throws away a
 * partial transfer. The refusal tally survives all of these resets.
 */
#include "firmware_assembly.h"

#include <cstring>
#include <string_view>

#include "parse_number.h"
#include "protocol/firmware.h"

namespace travik::sim {

// Only the text before the first zero byte counts. It needs exactly four decimal fields: for
// example "5;4;300;4660" gives count 5, number 4, length 300 and checksum 4660.
std::optional<ChunkHeader> ParseChunkHeader(ConstBytes payload) {
    const auto* chars = reinterpret_cast<const char*>(payload.data());
    const void* zero = std::memchr(chars, 0, payload.size());
    std::string_view text(chars, zero ? static_cast<const char*>(zero) - chars : payload.size());
    std::optional<std::size_t> values[4];
    for (int i = 0; i < 4; ++i) {
        const std::size_t semi = text.find(';');
        // This fails when one of the first three fields has no following semicolon, or when the
        // fourth field is followed by one.
        if ((i < 3) == (semi == std::string_view::npos)) {
            return std::nullopt;
        }
        values[i] = Decimal<std::size_t>(text.substr(0, semi));
        if (!values[i]) {
            return std::nullopt;
        }
        text = i < 3 ? text.substr(semi + 1) : std::string_view();
    }
    ChunkHeader h{*values[0], *values[1], *values[2], 0};
    // The cancel number count+1 is the only number allowed at or above count; for count 5 that is
    // 6.
    if (h.count == 0 || h.count > kMaxFirmwareBytes / protocol::kFirmwareChunkSize + 1 ||
        (h.number >= h.count && !h.IsCancel()) || h.length == 0 ||
        h.length > protocol::kFirmwareChunkSize || *values[3] > 0xFFFF) {
        return std::nullopt;
    }
    h.checksum = static_cast<std::uint16_t>(*values[3]);
    return h;
}

FirmwareAssembly::Outcome FirmwareAssembly::Accept(const ChunkHeader& header, ConstBytes data,
                                                   std::string& why) {
    if (header.IsCancel()) {
        chunks_.clear();
        received_ = 0;
        complete_ = false;
        cancelled_ = true;
        image_.clear();
        return Outcome::kCancelled;
    }
    // Every chunk except the last must be full-sized. A short chunk numbered below count-1 is
    // counted as refused.
    const bool last = header.number + 1 == header.count;
    if (!last && header.length != protocol::kFirmwareChunkSize) {
        why = "chunk " + std::to_string(header.number) + " is short but not the last";
        ++refused_;
        return Outcome::kRefused;
    }
    // A new transfer starts when the count changes, after a completion or a cancel, or when
    // nothing is in progress. Chunks from the old transfer are discarded.
    if (header.count != count_ || complete_ || cancelled_ || chunks_.empty()) {
        // A new transfer begins.
        count_ = header.count;
        chunks_.assign(count_, std::nullopt);
        received_ = 0;
        complete_ = false;
        cancelled_ = false;
        image_.clear();
    }
    auto& slot = chunks_[header.number];
    // A repeated chunk number replaces the stored bytes without being counted twice.
    if (!slot) {
        ++received_;
    }
    slot.emplace(data.begin(), data.end());
    if (received_ < count_) {
        return Outcome::kAccepted;
    }
    // All slots are filled by now, so the chunks are joined in order of their numbers.
    for (const auto& chunk : chunks_) {
        image_.insert(image_.end(), chunk->begin(), chunk->end());
    }
    chunks_.clear();
    complete_ = true;
    return Outcome::kCompleted;
}

FirmwareResult FirmwareAssembly::Result() const {
    FirmwareResult r;
    r.chunkCount = count_;
    r.chunksReceived = complete_ ? count_ : received_;
    r.chunksRefused = refused_;
    r.complete = complete_;
    r.cancelled = cancelled_;
    r.image = image_;
    return r;
}

}  // namespace travik::sim
