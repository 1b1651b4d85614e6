#include "video/receiver.h"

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
    std::uint32_t Stream() {
        if (ring_ == nullptr) {
            return EndWithReLogin(1);
        }
        for (;;) {
            if (platform::WaitOne(k_.h_NotifyGetJPEGImageThreadResetEvent.load(), 0) == 0) {
                TRACE("Get_Image_Data_Thread : ######### Reset !! ########## \n");
                socket_.Shutdown();
                platform::Sleep(kShutdownPauseMs);
                socket_.Cleanup();
                ClearFlags();
                platform::SetEvent(k_.h_FeedBackForNotifyResetEvent.load());
                return 1;
            }
            const std::uint32_t wait = platform::WaitAny(
                {k_.h_ImageSocketBufferSemaphore.load(), k_.h_EndofGetJpegImageEvent.load()},
                kFreeSlotWaitMs);
            if (wait == 1) {
                socket_.Cleanup();
                ClearFlags();
                return 1;
            }
            if (wait != 0) {
                TRACE("Get_Image_Data_Thread : no free socket buffer (%u)\n", wait);
                return EndWithReLogin(1);
            }
            std::size_t fill = 0;
            const bool connected = FillSlot(fill);
            // Bytes that came before a failure are still handed on: they may
            // end the picture on screen until the re-login.
            if (fill > 0) {
                // A publish beyond the filled semaphore's maximum would lose
                // the buffer and put the assembler a buffer behind for good.
                if (!platform::ReleaseSemaphore(k_.h_SocketBufferFilledSemaphore.load(), 1)) {
                    TRACE("Get_Image_Data_Thread : filled buffer not accepted\n");
                    return EndWithReLogin(1);
                }
                k_.w_ImageSocketBufferWriteIndex = NextSocketSlot(WriteIndex());
            }
            if (!connected) {
                return EndWithReLogin(1);
            }
        }
    }

    // Fills the buffer at the write index, receiving straight into it, until
    // it is full or the socket has nothing more waiting (the end of a burst,
    // such as a picture's last bytes: they must not wait for the next
    // picture to fill the buffer). A receive never asks for more than the
    // buffer's free room, so nothing is left over for the next buffer. The
    // fill length goes beside the buffer and into `fill`. False when the
    // connection failed (`fill` then holds what came before).
    bool FillSlot(std::size_t& fill) {
        const std::uint16_t index = WriteIndex();
        std::uint8_t* slot = ring_ + index * kSocketSlotSize;
        fill = 0;
        while (fill < kSocketSlotSize) {
            k_.f_ImageDataReceiving = 1;
            const std::size_t room = kSocketSlotSize - fill;
            int received;
            try {
                // With bytes in hand only what is already waiting is taken:
                // the same call that would come next anyway, not waiting.
                received = fill > 0 ? socket_.ReceiveWaiting(slot + fill, static_cast<int>(room))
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
            if (received == 0 && fill > 0) {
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
