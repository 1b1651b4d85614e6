// The skin image cache: each image decoded once, the least recently used
// going first when the budget is exceeded, failures not kept, and a preload
// that leaves the images for the window thread to find.
#include "widgets/skin_image_cache.h"

#include <gtest/gtest.h>

#include <QThreadPool>
#include <map>
#include <mutex>

namespace travik::ui {
namespace {

// 100 x 100 ARGB: 40,000 bytes an image.
constexpr int kSide = 100;
constexpr std::size_t kImageBytes = kSide * kSide * 4;

class CountingDecoder {
  public:
    QImage operator()(const QString& path) {
        std::lock_guard guard(lock_);
        ++decoded_[path];
        if (path.startsWith(QLatin1String("missing"))) {
            return {};
        }
        QImage image(kSide, kSide, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }
    int Decoded(const QString& path) {
        std::lock_guard guard(lock_);
        return decoded_[path];
    }

  private:
    std::mutex lock_;
    std::map<QString, int> decoded_;
};

TEST(SkinImageCache, DecodesOnceAndDropsTheLeastRecentlyUsedOverItsBudget) {
    CountingDecoder decoder;
    SkinImageCache cache([&](const QString& p) { return decoder(p); }, 2 * kImageBytes);
    EXPECT_FALSE(cache.Get("a").isNull());
    EXPECT_FALSE(cache.Get("b").isNull());
    cache.Get("a");  // a is now the more recently used
    EXPECT_EQ(cache.bytes(), 2 * kImageBytes);
    cache.Get("c");  // over the budget: b goes
    EXPECT_EQ(cache.bytes(), 2 * kImageBytes);
    cache.Get("a");
    cache.Get("c");
    cache.Get("b");
    const struct {
        const char* path;
        int decodes;
    } cases[] = {{"a", 1}, {"c", 1}, {"b", 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(decoder.Decoded(c.path), c.decodes) << c.path;
    }
    // A file that does not load is tried again next time (it may appear).
    EXPECT_TRUE(cache.Get("missing").isNull());
    EXPECT_TRUE(cache.Get("missing").isNull());
    EXPECT_EQ(decoder.Decoded("missing"), 2);
}

TEST(SkinImageCache, APreloadLeavesTheImagesDecoded) {
    CountingDecoder decoder;
    SkinImageCache cache([&](const QString& p) { return decoder(p); });
    cache.Preload({"x", "y"});
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(cache.bytes(), 2 * kImageBytes);
    cache.Get("x");
    cache.Get("y");
    EXPECT_EQ(decoder.Decoded("x"), 1);
    EXPECT_EQ(decoder.Decoded("y"), 1);
}

}  // namespace
}  // namespace travik::ui
