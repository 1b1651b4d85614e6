#include "widgets/skin_image_cache.h"

#include <QThreadPool>
#include <list>
#include <mutex>
#include <unordered_map>

#include "widgets/skin.h"

namespace travik::ui {

struct SkinImageCache::Impl {
    Decoder decode;
    std::size_t budget;
    mutable std::mutex lock;
    // Most recently used first.
    std::list<std::pair<QString, QImage>> order;
    std::unordered_map<QString, std::list<std::pair<QString, QImage>>::iterator> byPath;
    std::size_t bytes = 0;

    void Put(const QString& path, const QImage& image) {
        std::lock_guard guard(lock);
        if (byPath.contains(path)) {
            return;  // decoded twice at once; the first one stays
        }
        order.emplace_front(path, image);
        byPath.emplace(path, order.begin());
        bytes += static_cast<std::size_t>(image.sizeInBytes());
        // The newest image stays even when it alone is over the budget.
        while (bytes > budget && order.size() > 1) {
            const auto& oldest = order.back();
            bytes -= static_cast<std::size_t>(oldest.second.sizeInBytes());
            byPath.erase(oldest.first);
            order.pop_back();
        }
    }
};

SkinImageCache::SkinImageCache(Decoder decoder, std::size_t budgetBytes)
    : impl_(new Impl{std::move(decoder), budgetBytes, {}, {}, {}, 0}) {}

SkinImageCache::~SkinImageCache() = default;

QImage SkinImageCache::Get(const QString& path) {
    {
        std::lock_guard guard(impl_->lock);
        if (const auto it = impl_->byPath.find(path); it != impl_->byPath.end()) {
            impl_->order.splice(impl_->order.begin(), impl_->order, it->second);
            return it->second->second;
        }
    }
    // Decoded outside the lock: a preload never holds the window thread up.
    QImage image = impl_->decode(path);
    if (!image.isNull()) {
        impl_->Put(path, image);
    }
    return image;
}

void SkinImageCache::Preload(const QStringList& paths) {
    if (paths.isEmpty()) {
        return;
    }
    QThreadPool::globalInstance()->start([this, paths] {
        for (const QString& path : paths) {
            Get(path);
        }
    });
}

std::size_t SkinImageCache::bytes() const {
    std::lock_guard guard(impl_->lock);
    return impl_->bytes;
}

SkinImageCache& SkinImageCache::ForScreen() {
    // Never destroyed: a preload may still run while the program ends.
    static auto* cache =
        new SkinImageCache([](const QString& path) { return DecodeImageForScreen(path); });
    return *cache;
}

}  // namespace travik::ui
