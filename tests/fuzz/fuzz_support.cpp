/*
 * Shared helpers for the fuzz targets: failed checks abort with their condition text, the message
 * and window ports are process-wide singletons, and FreshKernel resets globals and attaches those
 * ports and a once-per-process scratch folder to a newly created record. The loopback listener,
 * ReadExactly and WriteAll give targets a socket peer whose every wait is bounded by a timeout.
 */
#include "fuzz_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/globals.h"

namespace travik::fuzz {

void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

void CountingMessages::ShowMessage(std::uint32_t number) {
    // The two atomics are updated separately, so a concurrent reader may see a count whose last
    // number belongs to another call.
    count_.fetch_add(1);
    last_.store(number);
}

CountingMessages& Messages() {
    static CountingMessages messages;
    return messages;
}

QuietWindow& Window() {
    static QuietWindow window;
    return window;
}

AppKernelObject& FreshKernel() {
    ResetGlobals();
    AppKernelObject* k = CreateAppKernelObject();
    FUZZ_CHECK(k != nullptr);
    // The first call anywhere creates the folder and sets SIGPIPE to be ignored.
    k->s_ModuleDirectory = ScratchDirectory();
    k->lpMessageService = &Messages();
    k->lpMainWindow = &Window();
    return *k;
}

namespace {

struct Scratch {
    Scratch() {
        // Memory-backed when there is such a folder: the targets that go
        // through files write and rename them on every input.
        std::error_code error;
        // If the temporary folder lookup fails, base is empty and the pattern becomes relative to
        // the working directory.
        const std::filesystem::path base = ::access("/dev/shm", W_OK) == 0
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path(error);
        std::string pattern = (base / "travik-fuzz-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created folder's name.
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        path = pattern + "/";
        // A peer that closes early must fail a write, not end the fuzzer.
        std::signal(SIGPIPE, SIG_IGN);
    }
    ~Scratch() {
        std::error_code ignored;
        // The error_code overload keeps this destructor from throwing at process exit.
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

}  // namespace

const std::string& ScratchDirectory() {
    static Scratch scratch;
    return scratch.path;
}

void WriteFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    // Truncation keeps a shorter input from inheriting the tail of a longer earlier one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Checked after close so that a failed flush also counts.
    FUZZ_CHECK(!out.fail());
}

LoopbackListener::LoopbackListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FUZZ_CHECK(fd_ >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    FUZZ_CHECK(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    FUZZ_CHECK(::listen(fd_, 8) == 0);
    socklen_t size = sizeof address;
    FUZZ_CHECK(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0);
    port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
    ::close(fd_);
}

int LoopbackListener::Accept(int milliseconds) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout (0) and a poll error (-1) both end as -1.
    if (::poll(&p, 1, milliseconds) != 1) {
        return -1;
    }
    const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer >= 0) {
        const int one = 1;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return peer;
}

bool ReadExactly(int fd, std::uint8_t* data, std::size_t size, int milliseconds) {
    std::size_t done = 0;
    while (done < size) {
        pollfd p{fd, POLLIN, 0};
        // The timeout restarts for each wait, so reading 4 bytes arriving one at a time with a 100
        // ms limit may take up to 400 ms.
        if (::poll(&p, 1, milliseconds) != 1) {
            return false;
        }
        const ssize_t n = ::recv(fd, data + done, size - done, 0);
        // Zero means the peer closed before size bytes arrived.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
        // Only an interrupted send is retried; other errors, or zero bytes sent, give false.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace travik::fuzz
