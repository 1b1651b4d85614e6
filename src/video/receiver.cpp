#include "video/receiver.h"

#include <array>
#include <cstddef>
#include <string>

#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/trace.h"
#include "protocol/blocking_socket.h"
#include "protocol/command_packet.h"
#include "video/mailbox.h"
#include "video/socket_ring.h"

namespace travik::video {
namespace {

using protocol::CBlockingSocket;
using protocol::CBlockingSocketException;
using protocol::CSockAddr;

constexpr std::uint32_t kStartPauseMs = 30;
constexpr std::uint32_t kShutdownPauseMs = 200;
constexpr int kRequestSendSeconds = 5;  // Write waits its own fixed time anyway

class StreamReceiver {
  public:
    StreamReceiver() : k_(*g_lpAppKernelObject), ring_(k_.lpb_SocketBufferRing.get()) {}

    std::uint32_t Run() {
        if (platform::WaitOne(k_.h_StartToGetJpegImageEvent.load(), platform::kInfinite) != 0) {
            socket_.Cleanup();
            return 0;
        }
        platform::Sleep(kStartPauseMs);
        const std::uint16_t port = g_Globals.serverPort.load();
        k_.f_ImageStreamOpen = 1;

        try {
            socket_.Create(protocol::kSocketStream);
            const std::string ip = g_Globals.streamAddress.Get();
            const CSockAddr address =
                ip.empty() ? CBlockingSocket::GetHostByName(g_Globals.serverName.Get(), port)
                           : CSockAddr(ip, port);
            socket_.Connect(address);
        } catch (const CBlockingSocketException& e) {
            TRACE("Get_Image_Data_Thread : connect failed (%s)\n", e.what());
            return EndWithReLogin(0);
        }

        // Keyword, code 1 and the session token; no payload.
        protocol::CommandPacket request{};
        const SessionToken token = k_.ab_SessionToken.Get();
        protocol::CompleteHeader(request, protocol::CommandCode::kStartStream, token);
        try {
            socket_.Write(request.data(), static_cast<int>(request.size()), kRequestSendSeconds);
        } catch (const CBlockingSocketException& e) {
            TRACE("Get_Image_Data_Thread : stream request failed (%s)\n", e.what());
            return EndWithReLogin(0);
        }

        platform::ResetEvent(k_.h_NotifyGetJPEGImageThreadResetEvent.load());
        platform::ResetEvent(k_.h_FeedBackForResetEvent.load());
        platform::SetEvent(k_.h_StartToShowImageEvent.load());
        k_.dw_StatisticStartTick.exchange(platform::GetTickCount());
        k_.l_ReceivedByteCount.exchange(0);
        k_.l_ShownFrameCount.exchange(0);

        return Stream();
    }

  private:
    // Filled buffers of a burst are handed on together, in one release, once
    // the socket has nothing more waiting (each release wakes the assembler).
    // They are never held back over a wait: when no free buffer is there at
    // once, they go on before the receiver waits for one.
    std::uint32_t Stream() {
        if (ring_ == nullptr) {
            return EndWithReLogin(1);
        }
        fillIndex_ = WriteIndex();
        for (;;) {
            if (platform::WaitOne(k_.h_NotifyGetJPEGImageThreadResetEvent.load(), 0) == 0) {
                TRACE("Get_Image_Data_Thread : ######### Reset !! ########## \n");
                PublishFilled();
                socket_.Shutdown();
                platform::Sleep(kShutdownPauseMs);
                socket_.Cleanup();
                ClearFlags();
                platform::SetEvent(k_.h_FeedBackForNotifyResetEvent.load());
                return 1;
            }
            if (!holdingFree_) {
                const std::array<Handle, 2> handles{k_.h_ImageSocketBufferSemaphore.load(),
                                                    k_.h_EndofGetJpegImageEvent.load()};
                // In a burst only a buffer free at once is taken; the
                // filled ones go on before the receiver waits for one.
                std::uint32_t wait =
                    filled_ > 0 ? platform::WaitAny(handles, 0) : platform::kWaitTimeout;
                if (wait == platform::kWaitTimeout) {
                    if (!PublishFilled()) {
                        return EndWithReLogin(1);
                    }
                    wait = platform::WaitAny(handles, kFreeSlotWaitMs);
                }
                if (wait == 1) {
                    socket_.Cleanup();
                    ClearFlags();
                    return 1;
                }
                if (wait != 0) {
                    TRACE("Get_Image_Data_Thread : no free socket buffer (%u)\n", wait);
                    PublishFilled();
                    return EndWithReLogin(1);
                }
                holdingFree_ = true;
            }
            std::size_t fill = 0;
            const bool connected = FillSlot(fill);
            // Bytes that came before a failure are still handed on: they may
            // end the picture on screen until the re-login.
            if (fill > 0) {
                holdingFree_ = false;
                ++filled_;
                fillIndex_ = NextSocketSlot(fillIndex_);
            }
            // A buffer not full, or an empty one just taken, ends the burst.
            const bool burstEnded = fill < kSocketSlotSize;
            if (!connected || burstEnded) {
                if (!PublishFilled()) {
                    return EndWithReLogin(1);
                }
            }
            if (!connected) {
                return EndWithReLogin(1);
            }
        }
    }

    // Hands on the filled buffers in one release and moves the write index
    // past them. False when the filled semaphore does not take them all: a
    // publish beyond its maximum would lose buffers and put the assembler
    // behind for good.
    bool PublishFilled() {
        if (filled_ == 0) {
            return true;
        }
        const std::int32_t count = filled_;
        filled_ = 0;
        if (!platform::ReleaseSemaphore(k_.h_SocketBufferFilledSemaphore.load(), count)) {
            TRACE("Get_Image_Data_Thread : %d filled buffers not accepted\n", count);
            return false;
        }
        k_.w_ImageSocketBufferWriteIndex = fillIndex_;
        return true;
    }

    // Fills the buffer at fillIndex_, receiving straight into it, until it
    // is full or the socket has nothing more waiting (the end of a burst,
    // such as a picture's last bytes: they must not wait for the next
    // picture to fill the buffer). A buffer taken in the middle of a burst
    // (filled ones still to hand on) is only given what is already waiting,
    // so it may stay empty; the first of a burst waits for data. A receive
    // never asks for more than the buffer's free room, so nothing is left
    // over for the next buffer. The fill length goes beside the buffer and
    // into `fill`. False when the connection failed (`fill` then holds what
    // came before).
    bool FillSlot(std::size_t& fill) {
        const std::uint16_t index = fillIndex_;
        std::uint8_t* slot = ring_ + index * kSocketSlotSize;
        const bool inBurst = filled_ > 0;
        fill = 0;
        while (fill < kSocketSlotSize) {
            k_.f_ImageDataReceiving = 1;
            const std::size_t room = kSocketSlotSize - fill;
            const bool onlyWaiting = inBurst || fill > 0;
            int received;
            try {
                // With bytes in hand only what is already waiting is taken:
                // the same call that would come next anyway, not waiting.
                received = onlyWaiting ? socket_.ReceiveWaiting(slot + fill, static_cast<int>(room))
                                       : socket_.Receive(slot + fill, static_cast<int>(room),
                                                         kReceiveTimeoutSeconds);
            } catch (const CBlockingSocketException& e) {
                TRACE("Get_Image_Data_Thread : %s\n", e.what());
                if (e.Message() == "Receive") {
                    k_.f_ReceiveBroken = 1;
                }
                SetFill(index, fill);
                return false;
            }
            if (received == 0 && onlyWaiting) {
                break;  // nothing more at this moment
            }
            if (received <= 0 || static_cast<std::size_t>(received) > room) {
                k_.f_ReceiveBroken = 1;
                SetFill(index, fill);
                return false;
            }
            k_.l_ReceivedByteCount.fetch_add(received);
            fill += static_cast<std::size_t>(received);
        }
        SetFill(index, fill);
        return true;
    }

    void SetFill(std::uint16_t index, std::size_t fill) {
        k_.w_SocketSlotFill[index] = static_cast<std::uint16_t>(fill);
    }

    std::uint16_t WriteIndex() const {
        return ValidSocketSlot(k_.w_ImageSocketBufferWriteIndex.load());
    }

    void ClearFlags() {
        k_.f_ImageStreamOpen = 0;
        k_.f_ImageDataReceiving = 0;
    }

    // Close, clear both flags, ask the message thread for a re-login.
    std::uint32_t EndWithReLogin(std::uint32_t result) {
        socket_.Cleanup();
        ClearFlags();
        PostWindowMessage(kMailboxReLogin);
        return result;
    }

    AppKernelObject& k_;
    std::uint8_t* const ring_;
    CBlockingSocket socket_;
    std::uint16_t fillIndex_ = 0;  // the buffer filled next; the write index once handed on
    std::int32_t filled_ = 0;      // filled buffers not yet handed on
    bool holdingFree_ = false;     // a free buffer taken and still empty
};

}  // namespace

std::uint32_t Get_Image_Data_Thread() {
    if (g_lpAppKernelObject == nullptr) {
        return 0;
    }
    StreamReceiver receiver;
    return receiver.Run();
}

}  // namespace travik::video
