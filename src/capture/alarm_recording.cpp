/*
 * Runs the alarm recording loop. Run waits for each picture handed over through the show-image
 * semaphores, and OnPicture stores it in a ring of pre-alarm slots. Then, by the alarm flag and
 * the shared alarm record state, it starts a file holding the buffered pictures, writes to the
 * open file, writes a post-alarm picture and closes, or stops. The writer and the log key are
 * guarded by lock_, and the *Locked methods expect it held. Each file an alarm spans gets its own
 * log row; an alarm seen with no recording gets a row through LogUnrecordedAlarm. A failure sets
 * kAlarmFailed and posts a message through notify_.
 */
#include "capture/alarm_recording.h"

#include <cstring>

#include "capture/record_button.h"
#include "capture/record_names.h"
#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/trace.h"
#include "resources/string_ids.h"

namespace travik::capture {
namespace {

// Pre-alarm pictures: two at 2 frames per second or more, else one.
std::size_t PreAlarmCount() {
    return g_lpAppKernelObject->f_LastFrameRate.load() >= 2.0f ? 2 : 1;
}

}  // namespace

AlarmRecording::AlarmRecording(ManualRecording& manual, DiskSpaceSource space,
                               std::function<void(std::uint32_t)> notify, RecordFlusher* flusher)
    : manual_(manual), space_(std::move(space)), notify_(std::move(notify)), flusher_(flusher) {}

// The writer is reset directly, not through CloseLocked, so no log End and no close message come
// from here.
AlarmRecording::~AlarmRecording() {
    {
        std::lock_guard guard(lock_);
        writer_.reset();  // closes on this thread
    }
    if (flusher_ != nullptr) {
        flusher_->Drain();  // its reports use notify_
    }
}

void AlarmRecording::EndUnrecordedAlarm() {
    // The row of an alarm with no recording has no file, so it ends at picture 0.
    if (log_ != nullptr && unrecordedKey_ != 0) {
        log_->End(unrecordedKey_, 0);
    }
    unrecordedKey_ = 0;
}

// Puts everything back to its starting state: an open unrecorded row is ended, the slots are
// emptied and any file is closed before the state returns to idle.
void AlarmRecording::Reset() {
    EndUnrecordedAlarm();
    slots_ = {};
    writeIndex_ = 0;
    postAlarmCount_ = 0;
    failureShown_ = false;
    DeleteWriter();
    g_lpAppKernelObject->b_AlarmRecordState = kAlarmIdle;
}

void AlarmRecording::DeleteWriter() {
    std::lock_guard guard(lock_);
    CloseLocked();
}

void AlarmRecording::CloseLocked() {
    if (!writer_) {
        return;
    }
    // The row ends first, while frameCount still counts the pictures in the file.
    EndLogLocked();
    // A writer stopped by a failing write has shown its message already.
    const bool sound = writer_->error() == 0;
    if (flusher_ != nullptr) {
        RecordFlusher::CloseFailed failed;
        if (notify_) {
            // The callback holds a copy of notify_, since the close may finish after this call;
            // the destructor drains the flusher for the same reason.
            failed = [notify = notify_](int error) { notify(MessageForWriteError(error)); };
        }
        // A failure reported by the flusher goes through `failed`; one that HandOverClose returns
        // at once is posted here, unless the writer had already failed.
        if (!writer_->HandOverClose(*flusher_, std::move(failed)) && sound && notify_) {
            notify_(MessageForWriteError(writer_->error()));
        }
        writer_.reset();
        return;
    }
    if (!writer_->Close() && sound && notify_) {
        // The last pictures may not be on the disk: the user hears of it
        // as of a failing write.
        notify_(MessageForWriteError(writer_->error()));
    }
    writer_.reset();
}

std::string AlarmRecording::FileName() const {
    std::lock_guard guard(lock_);
    // Locked because the writer is replaced on the recording thread; empty while no file is open.
    return writer_ ? writer_->path() : std::string();
}

ConstBytes AlarmRecording::SlotBytes(std::size_t slot) const {
    // Slot i's copy starts at i * kPreAlarmSlotSize in the record buffer and is slots_[i].length
    // bytes long, 0 for a slot not filled.
    return ConstBytes(g_lpAppKernelObject->lpb_RecordBuffer.get() + slot * kPreAlarmSlotSize,
                      slots_[slot].length);
}

void AlarmRecording::OnPicture(ConstBytes picture) {
    AppKernelObject& k = *g_lpAppKernelObject;
    // The slot is filled before anything is decided, so Start finds this picture at `current` and
    // the pictures before it in the slots behind.
    const std::size_t current = writeIndex_;
    Slot& slot = slots_[current];
    // A picture too large for a slot is written from the show buffer only.
    slot.filled = picture.size() <= kPreAlarmSlotSize && k.lpb_RecordBuffer != nullptr;
    slot.length = slot.filled ? static_cast<std::uint32_t>(picture.size()) : 0;
    if (slot.filled) {
        std::memcpy(k.lpb_RecordBuffer.get() + current * kPreAlarmSlotSize, picture.data(),
                    picture.size());
    }
    slot.tickMs = platform::GetTickCount();
    slot.time = LocalTimeNow();
    slot.resolution = k.b_ResolutionCode;
    slot.quality = k.b_ImageQualitySetting;
    slot.channel = k.b_SelectedChannel;

    // Runs on every picture, so an alarm not being recorded is opened and ended in the log as its
    // signal comes and goes.
    LogUnrecordedAlarm(current);
    std::uint8_t state = k.b_AlarmRecordState;
    if (k.f_AlarmRecording) {
        switch (state) {
            case kAlarmIdle:
                Start(current, picture);
                break;
            case kAlarmWriting:
            case kAlarmEnding: {
                // State 4 with the alarm flag still set: the window is ending
                // the alarm right now, and this picture still belongs to it.
                std::unique_lock guard(lock_);
                if (!writer_) {
                    guard.unlock();
                    Start(current, picture);
                } else {
                    // A new alarm while the last one's file was being
                    // closed goes on in that file, with a row of its own.
                    if (log_ != nullptr && logSerial_ != k.dw_AlarmRecordSerial.load()) {
                        EndLogLocked();
                        BeginLogLocked(current);
                    }
                    WriteLocked(current, picture);
                }
                break;
            }
            case kAlarmStopAsked:
                // A nonzero message from stopping the manual recording is posted; the state goes
                // back to idle only if it still holds the value read above.
                if (const std::uint32_t message = manual_.Stop(); message != 0 && notify_) {
                    notify_(message);
                }
                k.f_ManualRecording = 0;
                DeleteWriter();
                SetRecordButton(false);
                k.b_AlarmRecordState.compare_exchange_strong(state, kAlarmIdle);
                k.f_AlarmRecording = 0;
                break;
            case kAlarmFailed:
                DeleteWriter();
                // The message was already posted by Fail; the button is reset once per failure,
                // until a new alarm starts or the flag clears.
                if (!failureShown_) {
                    failureShown_ = true;
                    SetButtonIdleUnlessManual();
                }
                break;
            default:
                break;
        }
    } else if (state == kAlarmEnding) {
        bool closed = false;
        {
            std::lock_guard guard(lock_);
            // Start sets postAlarmCount_ to 1, so the first picture after the flag clears is
            // written, the count drops to 0 and the file closes.
            if (postAlarmCount_ > 0 && writer_) {
                WriteLocked(current, picture);
            }
            postAlarmCount_ = postAlarmCount_ > 0 ? postAlarmCount_ - 1 : 0;
            if (postAlarmCount_ == 0) {
                CloseLocked();
                closed = true;
            }
        }
        // Only a state still at kAlarmEnding becomes idle; a value set meanwhile by another thread
        // is kept.
        if (closed && k.b_AlarmRecordState.compare_exchange_strong(state, kAlarmIdle)) {
            SetButtonIdleUnlessManual();
        }
    } else {
        DeleteWriter();
        if (state != kAlarmIdle) {
            k.b_AlarmRecordState.compare_exchange_strong(state, kAlarmIdle);
        }
        failureShown_ = false;
    }
    // The ring advances last, so during this call writeIndex_ names this picture's slot.
    writeIndex_ = (writeIndex_ + 1) % kPreAlarmSlots;
}

void AlarmRecording::Start(std::size_t current, ConstBytes picture) {
    AppKernelObject& k = *g_lpAppKernelObject;
    // The pictures just before the alarm picture, oldest first, then the
    // alarm picture itself: each of them once.
    const std::size_t count = PreAlarmCount();
    std::array<std::size_t, 2> before{};
    std::size_t found = 0;
    // With count 2 and current 0, back 2 then 1 gives slots kPreAlarmSlots - 2 and kPreAlarmSlots
    // - 1, oldest first; slots not filled are skipped.
    for (std::size_t back = count; back >= 1; --back) {
        const std::size_t s = (current + kPreAlarmSlots - back) % kPreAlarmSlots;
        if (slots_[s].filled) {
            before[found++] = s;
        }
    }
    // The file starts at the oldest picture it will hold, so no picture comes before its start
    // time.
    const std::uint32_t startMs = found > 0 ? slots_[before[0]].tickMs : slots_[current].tickMs;
    // Read before the file opens; the state becomes kAlarmWriting only if it still has this value.
    std::uint8_t expected = k.b_AlarmRecordState;
    {
        std::lock_guard guard(lock_);
        // Any file still open is closed first, so its log row ends before the new row begins.
        CloseLocked();
        if (!OpenLocked(startMs)) {
            return;
        }
        BeginLogLocked(current);
        // writer_ is checked before each write because a failing write closes it and sets
        // kAlarmFailed.
        for (std::size_t i = 0; i < found && writer_; ++i) {
            WriteLocked(before[i], SlotBytes(before[i]));
        }
        if (!writer_) {
            return;
        }
        WriteLocked(current, picture);
        if (!writer_) {
            return;
        }
    }
    // Reached only when every picture was written.
    postAlarmCount_ = 1;
    failureShown_ = false;
    k.b_AlarmRecordState.compare_exchange_strong(expected, kAlarmWriting);
}

bool AlarmRecording::OpenLocked(std::uint32_t startMs) {
    const std::string folder = g_lpAppKernelObject->s_RecordPath.Get();
    // Space is checked before any name is tried; an unknown answer is refused like a full disk.
    switch (CheckRecordingSpace(space_, folder)) {
        case SpaceCheck::kUnknown:
            Fail(msg::kCreateRecordFileFailed);
            return false;
        case SpaceCheck::kTooLittle:
            Fail(msg::kDiskSpaceLow);
            return false;
        case SpaceCheck::kEnough:
            break;
    }
    // Alarms in the same second get numbered names: an alarm file is never
    // replaced by the next one.
    const std::string name = AlarmRecordName(folder, LocalTimeNow());
    for (unsigned n = 0; n < kNameCandidates && !folder.empty(); ++n) {
        auto writer = std::make_unique<RecordFileWriter>(NumberedName(name, n),
                                                         g_Globals.serverAddress.Get());
        writer->SetFlusher(flusher_);
        if (writer->OpenNew(startMs, RecordFileWriter::Create::kExclusive)) {
            writer_ = std::move(writer);
            return true;
        }
        // Only EEXIST goes on to the next numbered name; any other error, all kNameCandidates
        // names taken, or an empty folder fails with kCreateRecordFileFailed.
        if (writer->error() != EEXIST) {
            break;
        }
    }
    Fail(msg::kCreateRecordFileFailed);
    return false;
}

void AlarmRecording::WriteLocked(std::size_t slot, ConstBytes picture) {
    // A full file is closed and the next one opened at this picture's tick, so no file holds more
    // than kFramesPerRecordFile pictures.
    if (writer_->frameCount() >= kFramesPerRecordFile) {
        CloseLocked();
        if (!OpenLocked(slots_[slot].tickMs)) {
            return;
        }
        BeginLogLocked(slot);  // the alarm goes on in the next file
    }
    const Slot& s = slots_[slot];
    if (!writer_->WriteFrame(picture, s.resolution, s.quality, s.channel, s.tickMs, s.time)) {
        const int error = writer_->error();
        // Closing ends the log row at the last picture written; since the writer has an error,
        // CloseLocked posts nothing and this Fail posts the one message. Callers then find writer_
        // empty.
        CloseLocked();
        Fail(MessageForWriteError(error));
    }
}

void AlarmRecording::BeginLogLocked(std::size_t slot) {
    if (log_ == nullptr || !writer_) {
        return;
    }
    AppKernelObject& k = *g_lpAppKernelObject;
    AlarmStartInfo info;
    info.channel = slots_[slot].channel;
    info.detail = k.b_AlarmDetail;
    info.recorderAddress = g_Globals.serverAddress.Get();
    info.recorderModel = k.b_DeviceType;
    info.recordFile = writer_->path();
    // The index the next picture will get: 0 in a new file, N when a new alarm goes on in a file
    // that holds N pictures.
    info.firstPicture = writer_->frameCount();
    logKey_ = log_->Start(info);
    // The serial tells OnPicture which alarm this row belongs to.
    logSerial_ = k.dw_AlarmRecordSerial;
}

void AlarmRecording::LogUnrecordedAlarm(std::size_t slot) {
    if (log_ == nullptr) {
        return;
    }
    AppKernelObject& k = *g_lpAppKernelObject;
    // The frame's status is evaluated before its picture comes here: an
    // alarm that starts a recording has f_AlarmRecording set by now.
    const bool alarm = k.f_AlarmSignal != 0 && k.f_AlarmRecording == 0;
    // Only one such row is open at a time; it ends on the first picture without an unrecorded
    // alarm, including when a recording takes over.
    if (alarm && unrecordedKey_ == 0) {
        AlarmStartInfo info;
        info.channel = slots_[slot].channel;
        info.detail = k.b_AlarmDetail;
        info.recorderAddress = g_Globals.serverAddress.Get();
        info.recorderModel = k.b_DeviceType;
        unrecordedKey_ = log_->Start(info);
    } else if (!alarm) {
        EndUnrecordedAlarm();
    }
}

void AlarmRecording::EndLogLocked() {
    if (log_ == nullptr || logKey_ == 0) {
        return;
    }
    const std::uint32_t written = writer_ ? writer_->frameCount() : 0;
    // A row whose file got no picture of the alarm ends at its first.
    log_->End(logKey_, written > 0 ? written - 1 : 0);
    logKey_ = 0;
}

void AlarmRecording::Fail(std::uint32_t message) {
    TRACE("Alarm_Record_Thread : alarm file failed, message %u\n", message);
    g_lpAppKernelObject->b_AlarmRecordState = kAlarmFailed;
    if (notify_) {
        notify_(message);  // posted: the picture hand-shake goes on meanwhile
    }
}

void AlarmRecording::SetButtonIdleUnlessManual() {
    if (g_lpAppKernelObject->f_ManualRecording == 0) {
        SetRecordButton(false);
    }
}

std::uint32_t AlarmRecording::Run() {
    AppKernelObject& k = *g_lpAppKernelObject;
    Reset();
    for (;;) {
        // Any result but 0, the picture semaphore, ends the loop: the file is closed and Run
        // returns 0.
        if (platform::WaitAny({k.h_ShowImageAckSemaphore.load(), k.h_StopAlarmRecordEvent.load()},
                              platform::kInfinite) != 0) {
            DeleteWriter();
            EndUnrecordedAlarm();  // no longer watched
            return 0;
        }
        const std::uint32_t length = k.dw_JPEGImageBufferLength;
        // A length larger than the show buffer is passed on as an empty picture.
        OnPicture(length <= kShowImageBufferSize ? ConstBytes(k.lpb_ShowImageBuffer.get(), length)
                                                 : ConstBytes());
        // Released only after OnPicture, so the sender reuses the show buffer only once this
        // picture has been handled.
        platform::ReleaseSemaphore(k.h_ShowImageDoneSemaphore.load(), 1);
    }
}

}  // namespace travik::capture
