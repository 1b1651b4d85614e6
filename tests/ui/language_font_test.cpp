// Every text of every shipped translation can be drawn: each character is in
// one of the font families the program picks for that language, so no text
// shows as missing-glyph boxes; and the Han characters of Chinese, Japanese
// and Korean come from the face made for that language.
#include "widgets/language_font.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <algorithm>
#include <vector>

#include "resources/string_table.h"

namespace travik::ui {
namespace {

struct Language {
    std::uint16_t id;
    const char* face;  // the CJK face setup installs, or nullptr
};
constexpr Language kShipped[] = {
    {1036, nullptr},
    {1031, nullptr},
    {1041, "Noto Sans CJK JP"},
    {1042, "Noto Sans CJK KR"},
    {1028, "Noto Sans CJK TC"},
};

TEST(LanguageFont, EveryCharacterOfEveryTranslationIsInTheLanguagesFonts) {
    for (const Language& language : kShipped) {
        const QStringList families = LanguageFontFamilies(language.id);
        ASSERT_FALSE(families.isEmpty()) << language.id;
        EXPECT_EQ(families.front(), QStringLiteral("DejaVu Sans"));
        if (language.face != nullptr) {
            EXPECT_EQ(families.back(), QString::fromLatin1(language.face)) << language.id;
        } else {
            EXPECT_EQ(families.size(), 1) << language.id;
        }
        std::vector<QRawFont> fonts;
        for (const QString& family : families) {
            QFont font(family);
            font.setPixelSize(12);
            fonts.push_back(QRawFont::fromFont(font));
        }
        const auto chosen = resources::ChooseLanguage(language.id, TRAVIK_SHIPPED_DATA_DIR "/");
        ASSERT_TRUE(chosen.translated) << language.id;
        QString missing;
        for (const auto& entry : resources::EnglishStrings()) {
            const QString text = QString::fromStdString(chosen.table.Get(entry.id));
            for (const char32_t c : text.toUcs4()) {
                if (c < 0x20 || QChar::isSpace(c)) {
                    continue;
                }
                const bool drawn = std::any_of(fonts.begin(), fonts.end(), [c](const QRawFont& f) {
                    return f.supportsCharacter(c);
                });
                if (!drawn && !missing.contains(QString::fromUcs4(&c, 1))) {
                    missing += QString::fromUcs4(&c, 1);
                }
            }
        }
        EXPECT_TRUE(missing.isEmpty())
            << "language " << language.id << " lacks: " << missing.toStdString();
    }
}

}  // namespace
}  // namespace travik::ui
