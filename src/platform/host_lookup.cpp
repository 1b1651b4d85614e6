#include "platform/host_lookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/socket_wait.h"
#include "platform/sync.h"

namespace travik::platform {
namespace {

std::optional<std::uint32_t> SystemResolve(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) {
        return std::nullopt;
    }
    const std::uint32_t address =
        reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(result);
    return address;
}

std::mutex g_resolverLock;
HostResolver g_resolver;  // guarded by g_resolverLock; empty: SystemResolve

// One look-up, owned jointly by the waiter and the helper: whichever lets go
// last closes the descriptor, so a helper that outlives its waiter still
// writes into something that exists.
struct Lookup {
    std::mutex lock;
    bool done = false;                     // guarded by lock
    std::optional<std::uint32_t> address;  // guarded by lock
    int doneFd = -1;                       // turns readable when done

    ~Lookup() {
        if (doneFd >= 0) {
            ::close(doneFd);
        }
    }
};

}  // namespace

void SetHostResolver(HostResolver resolver) {
    std::lock_guard guard(g_resolverLock);
    g_resolver = std::move(resolver);
}

std::optional<std::uint32_t> LookUpIPv4(const std::string& name) {
    if (name.empty()) {
        return std::nullopt;
    }
    HostResolver resolver;
    {
        std::lock_guard guard(g_resolverLock);
        resolver = g_resolver ? g_resolver : HostResolver(SystemResolve);
    }
    auto lookup = std::make_shared<Lookup>();
    lookup->doneFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (lookup->doneFd < 0) {
        return std::nullopt;
    }
    try {
        std::thread([lookup, name, resolver = std::move(resolver)] {
            const auto address = resolver(name);
            {
                std::lock_guard guard(lookup->lock);
                lookup->address = address;
                lookup->done = true;
            }
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(lookup->doneFd, &one, sizeof one);
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;  // no thread: as if the name were unknown
    }
    for (;;) {
        {
            std::lock_guard guard(lookup->lock);
            if (lookup->done) {
                return lookup->address;
            }
        }
        // Unwinds with ThreadStopped on a stop request; the helper keeps
        // its share of `lookup` until it is done.
        if (WaitSocket(lookup->doneFd, false, kInfinite) == SocketWait::Error) {
            return std::nullopt;
        }
    }
}

}  // namespace travik::platform
