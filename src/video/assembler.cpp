#include "video/assembler.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/app_kernel_object.h"
#include "platform/sync.h"
#include "platform/trace.h"
#include "video/frame_record.h"
#include "video/socket_ring.h"

namespace travik::video {
namespace {

using platform::kInfinite;

std::mutex g_clockLock;
LocalTimeSource g_clock;

LocalTimeSource CurrentClock() {
    std::lock_guard guard(g_clockLock);
    return g_clock;
}

// The state of one assembler thread. Names follow the program's diagnostics.
//
// Socket buffers are returned to the receiver (h_ImageSocketBufferSemaphore)
// as soon as their bytes are no longer needed. The one exception to "copied
// means done" is the newest buffer: when a frame ends inside it, its tail
// holds the start of the next record and is read again from the ring, so it
// stays held (counted in taken_) until the next buffer is taken or the next
// frame completes.
class FrameAssembler {
  public:
    FrameAssembler()
        : k_(*g_lpAppKernelObject),
          ring_(k_.lpb_SocketBufferRing.get()),
          assembly_(k_.lpb_JPEGImageBuffer.get()),
          show_(k_.lpb_ShowImageBuffer.get()),
          clock_(CurrentClock()) {}

    std::uint32_t Run() {
        if (ring_ == nullptr || assembly_ == nullptr || show_ == nullptr) {
            return 1;
        }
        for (;;) {
            // With nothing left over, the next frame needs a filled buffer
            // first: waiting for it before the picture slot lets the slot's
            // return (at the end of the previous presentation) pass without
            // waking this thread for nothing. The buffer is not read before
            // the slot is held, so every frame is still cut and evaluated
            // after the previous picture was presented.
            if (iAvailableSize_ == 0 && !filledTaken_) {
                if (!TakeFilled()) {
                    return 1;
                }
            }
            if (platform::WaitAny(
                    {k_.h_JPEGImageBufferSemaphore.load(), k_.h_EndofGetJpegImageEvent.load()},
                    kInfinite) != 0) {
                return 1;
            }
            iBufferOffset_ = 0;
            k_.dw_JPEGImageBufferOffset = 0;
            k_.dw_JPEGImageBufferLength = 0;
            headerFound_ = false;
            if (!GatherFrame()) {
                return 1;
            }
            Publish();
            if (!ReturnBuffers()) {
                TRACE("Compose_Image_Data_Thread : %u socket buffers taken, ring broken\n", taken_);
                return 1;
            }
        }
    }

  private:
    // Gathers until the frame record is complete; false when the thread must end.
    bool GatherFrame() {
        for (;;) {
            if (!GatherNext()) {
                return false;
            }
            assembly_[iBufferOffset_] = 0;
            std::array<std::uint8_t, kFrameProbeSize> probe{};
            std::memcpy(probe.data(), assembly_, std::min(iBufferOffset_, probe.size()));
            if (!headerFound_) {
                if (!IsFrameRecord(probe)) {
                    Resynchronise();
                    continue;
                }
                headerFound_ = true;
                header_ = ParseFrameHeader(probe);
                contentlength_ = header_.length;
                k_.ab_StatusText = header_.statusText;
                EvaluateFrameStatus(header_, status_, clock_);
            }
            if (iBufferOffset_ >= kFrameHeaderSize + contentlength_) {
                Complete();
                return true;
            }
        }
    }

    // Appends the next piece of the stream: the bytes left over in the kept
    // buffer, or else the next filled socket buffer.
    bool GatherNext() {
        if (iAvailableSize_ == 0) {
            if (!filledTaken_ && !TakeFilled()) {
                return false;
            }
            filledTaken_ = false;
            ++taken_;
            const std::uint16_t slot = ReadIndex();
            // The receiver hands a buffer on at the end of a burst, so it
            // may hold fewer bytes than its size.
            const std::size_t fill =
                std::min<std::size_t>(k_.w_SocketSlotFill[slot].load(), kSocketSlotSize);
            MakeRoom(fill);
            std::memcpy(assembly_ + iBufferOffset_, ring_ + slot * kSocketSlotSize, fill);
            iBufferOffset_ += fill;
            iSocketBufferOffset_ = 0;
            slotBytes_ = fill;
            newestFill_ = fill;
            k_.w_ImageSocketBufferReadIndex = NextSocketSlot(slot);
            // Only the newest buffer can be read again (its tail may start
            // the next record); the older ones are copied and go back now.
            // Buffers ended early by bursts may hold a few hundred bytes
            // each, and a record held whole across them could need more
            // buffers than the ring has.
            if (taken_ >= 2) {
                ReleaseFreeSlots(taken_ - 1);
                taken_ = 1;
            }
            return true;
        }
        MakeRoom(iAvailableSize_);
        if (surplusInAssembly_) {
            std::memmove(assembly_ + iBufferOffset_, assembly_ + surplusAt_, iAvailableSize_);
            slotBytes_ = std::min(slotBytes_, iAvailableSize_);
        } else {
            // The kept buffer is the one just behind the read index; it is
            // still held, so the receiver cannot have written it.
            const std::uint16_t kept = PreviousSocketSlot(ReadIndex());
            std::memcpy(assembly_ + iBufferOffset_,
                        ring_ + kept * kSocketSlotSize + iSocketBufferOffset_, iAvailableSize_);
            slotBytes_ = iAvailableSize_;
        }
        iBufferOffset_ += iAvailableSize_;
        iAvailableSize_ = 0;
        iSocketBufferOffset_ = 0;
        surplusInAssembly_ = false;
        return true;
    }

    // Takes a unit of the filled buffers (the one at the read index); false
    // when the thread must end.
    bool TakeFilled() {
        if (platform::WaitAny(
                {k_.h_SocketBufferFilledSemaphore.load(), k_.h_EndofGetJpegImageEvent.load()},
                kInfinite) != 0) {
            return false;
        }
        filledTaken_ = true;
        return true;
    }

    // The gathered bytes do not begin with a record: cut them at the first
    // place where one can begin, and give back the buffers already scanned.
    void Resynchronise() {
        if (iBufferOffset_ < kFrameProbeSize) {
            return;
        }
        const auto start = FindRecordStart(ConstBytes(assembly_, iBufferOffset_));
        if (start) {
            // Stop at the first candidate: scanning on over the moved bytes
            // could only throw away the record just found.
            std::memmove(assembly_, assembly_ + *start, iBufferOffset_ - *start);
            iBufferOffset_ -= *start;
            slotBytes_ = std::min(slotBytes_, iBufferOffset_);
        } else {
            // No record can begin anywhere in these bytes.
            iBufferOffset_ = 0;
            slotBytes_ = 0;
        }
        // Everything but the newest buffer has been copied and scanned; the
        // newest stays held while bytes of it wait at the front.
        if (iBufferOffset_ > 0) {
            if (taken_ >= 2) {
                ReleaseFreeSlots(taken_ - 1);
                taken_ = 1;
            }
        } else if (taken_ > 0) {
            ReleaseFreeSlots(taken_);
            taken_ = 0;
        }
    }

    // Keeps the gathered bytes, the appended ones and the terminating zero
    // inside the assembly buffer. Only a broken stream gets here (a record is
    // at most 32 + 65535 bytes): the gathered bytes are dropped.
    void MakeRoom(std::size_t count) {
        if (iBufferOffset_ + count < kJpegImageBufferSize) {
            return;
        }
        TRACE("Compose_Image_Data_Thread : %zu gathered bytes dropped\n", iBufferOffset_);
        iBufferOffset_ = 0;
        headerFound_ = false;
        contentlength_ = 0;
        status_.dropPicture = false;
        slotBytes_ = 0;
        if (iAvailableSize_ == 0 && taken_ >= 2) {
            ReleaseFreeSlots(taken_ - 1);  // all but the buffer being appended
            taken_ = 1;
        }
    }

    void Complete() {
        const std::size_t end = kFrameHeaderSize + contentlength_;
        iAvailableSize_ = iBufferOffset_ - end;
        // The gathered bytes end at the end of the newest socket buffer's
        // fill. When the rest lies wholly in it, it is read from there
        // again; a rest that reaches back before it (records found by
        // resynchronisation) is taken from the assembly buffer instead.
        if (iAvailableSize_ <= slotBytes_ && taken_ > 0) {
            iSocketBufferOffset_ = newestFill_ - iAvailableSize_;
            surplusInAssembly_ = false;
        } else {
            iSocketBufferOffset_ = 0;
            surplusInAssembly_ = true;
            surplusAt_ = end;
        }
    }

    void Publish() {
        k_.dw_JPEGImageBufferOffset = static_cast<std::uint32_t>(kFrameHeaderSize);
        k_.dw_JPEGImageBufferLength = static_cast<std::uint32_t>(contentlength_);
        ++status_.frameCounter;
        if (kFrameHeaderSize + contentlength_ <= kJpegImageBufferSize &&
            contentlength_ <= kShowImageBufferSize) {
            std::memcpy(show_, assembly_ + kFrameHeaderSize, contentlength_);
            PatchStartOfFrame(Bytes(show_, contentlength_), header_.height, header_.width);
        }
        if (status_.dropPicture) {
            status_.dropPicture = false;
            platform::ReleaseSemaphore(k_.h_JPEGImageBufferSemaphore.load(), 1);
        } else {
            platform::ReleaseSemaphore(k_.h_JPEGImageBufferRelSemaphore.load(), 1);
        }
    }

    // False when the count of taken buffers shows the ring accounting broken.
    bool ReturnBuffers() {
        if (taken_ == 0) {
            return true;
        }
        if (iAvailableSize_ > 0) {
            if (taken_ >= 2) {
                ReleaseFreeSlots(taken_ - 1);
                taken_ = 1;
            }
            return true;
        }
        if (taken_ > kSocketSlotCount) {
            return false;
        }
        ReleaseFreeSlots(taken_);
        taken_ = 0;
        return true;
    }

    void ReleaseFreeSlots(std::uint32_t count) {
        platform::ReleaseSemaphore(k_.h_ImageSocketBufferSemaphore.load(),
                                   static_cast<std::int32_t>(count));
    }

    std::uint16_t ReadIndex() const {
        return ValidSocketSlot(k_.w_ImageSocketBufferReadIndex.load());
    }

    AppKernelObject& k_;
    std::uint8_t* const ring_;
    std::uint8_t* const assembly_;
    std::uint8_t* const show_;
    const LocalTimeSource clock_;

    std::size_t iBufferOffset_ = 0;        // bytes gathered in the assembly buffer
    std::size_t iAvailableSize_ = 0;       // bytes of the next record left from the last frame
    std::size_t iSocketBufferOffset_ = 0;  // where they begin in the kept socket buffer
    std::size_t contentlength_ = 0;        // JPEG length of the current record
    std::uint32_t taken_ = 0;              // socket buffers taken and not yet returned
    bool filledTaken_ = false;             // a filled buffer's unit taken, the buffer not yet read
    bool headerFound_ = false;
    FrameHeader header_;
    FrameStatusState status_;

    // Trailing gathered bytes that are a copy of the newest held socket buffer.
    std::size_t slotBytes_ = 0;
    // The bytes the receiver put in the newest taken socket buffer.
    std::size_t newestFill_ = 0;
    // The left-over bytes wait in the assembly buffer at surplusAt_ instead of
    // in the kept socket buffer.
    bool surplusInAssembly_ = false;
    std::size_t surplusAt_ = 0;
};

}  // namespace

std::uint32_t Compose_Image_Data_Thread() {
    if (g_lpAppKernelObject == nullptr) {
        return 1;
    }
    FrameAssembler assembler;
    return assembler.Run();
}

void SetAssemblerClock(LocalTimeSource source) {
    std::lock_guard guard(g_clockLock);
    g_clock = std::move(source);
}

}  // namespace travik::video
