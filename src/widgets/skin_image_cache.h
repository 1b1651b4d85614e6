// The decoded skin images, kept across layout changes: a resolution change
// swaps a window's backgrounds and all its panel keys, and decoding them
// again each time holds the window thread for tens of milliseconds. The
// images are shared (QImage copies share the pixels), so a hit costs nothing.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>

namespace travik::ui {

class SkinImageCache {
  public:
    // The decoded bytes kept. The whole skin decodes to about 12 MB at the
    // plain density and 48 MB at twice the density; 32 MB holds every layout
    // at the plain density and the window's two layouts of one video
    // standard (the pair a resolution change swaps) at twice the density.
    static constexpr std::size_t kBudgetBytes = 32u * 1024 * 1024;

    using Decoder = std::function<QImage(const QString& path)>;

    explicit SkinImageCache(Decoder decoder, std::size_t budgetBytes = kBudgetBytes);
    // A preload still running must have ended (ForScreen's never goes).
    ~SkinImageCache();
    SkinImageCache(const SkinImageCache&) = delete;
    SkinImageCache& operator=(const SkinImageCache&) = delete;

    // The image of `path`, decoded once; the least recently used images go
    // when the budget is exceeded. Any thread.
    QImage Get(const QString& path);
    // Decodes `paths` on a pool thread, so that a later Get finds them.
    void Preload(const QStringList& paths);

    std::size_t bytes() const;
    // The process's cache of skin images for the screen.
    static SkinImageCache& ForScreen();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace travik::ui
