/*
 * Builds the list of font families for a language id. DejaVu Sans comes first when it is
 * installed. For an id in the CJK table, one face follows: the first installed preferred name,
 * otherwise a face of the row's writing system, with names that look serif tried last. An id that
 * is not in the table gets only the Latin face.
 */
#include "widgets/language_font.h"

#include <QFontDatabase>

namespace travik::ui {
namespace {

// One table row holds the language id it answers, the writing system to search when neither
// preferred family is installed, and two family names tried in order.
struct CjkFace {
    std::uint16_t languageId;
    QFontDatabase::WritingSystem system;
    const char* preferred[2];
};

// Hong Kong shares the Traditional Chinese table.
constexpr CjkFace kCjkFaces[] = {
    {1028, QFontDatabase::TraditionalChinese, {"Noto Sans CJK TC", "Noto Sans TC"}},
    {3076, QFontDatabase::TraditionalChinese, {"Noto Sans CJK HK", "Noto Sans CJK TC"}},
    {2052, QFontDatabase::SimplifiedChinese, {"Noto Sans CJK SC", "Noto Sans SC"}},
    {1041, QFontDatabase::Japanese, {"Noto Sans CJK JP", "Noto Sans JP"}},
    {1042, QFontDatabase::Korean, {"Noto Sans CJK KR", "Noto Sans KR"}},
};

}  // namespace

QStringList LanguageFontFamilies(std::uint16_t languageId) {
    QStringList families;
    const QString latin = QStringLiteral("DejaVu Sans");
    if (QFontDatabase::hasFamily(latin)) {
        families << latin;
    }
    for (const CjkFace& face : kCjkFaces) {
        if (face.languageId != languageId) {
            continue;
        }
        for (const char* name : face.preferred) {
            if (QFontDatabase::hasFamily(QString::fromLatin1(name))) {
                // The first installed preferred name ends the search. `families << name` returns
                // the list itself, so the result is DejaVu Sans (when present) followed by this
                // face.
                return families << QString::fromLatin1(name);
            }
        }
        // Any face that says it writes the language, sans-serif ones first.
        const QStringList writing = QFontDatabase::families(face.system);
        for (const QString& family : writing) {
            // Serif is judged by name only: a family whose name holds "Serif" or "Mincho" is
            // skipped in this pass.
            if (!family.contains(QStringLiteral("Serif")) &&
                !family.contains(QStringLiteral("Mincho"))) {
                return families << family;
            }
        }
        // When every face of the writing system had a serif-like name, the first is taken anyway;
        // when there are none, the list gets no CJK face.
        if (!writing.isEmpty()) {
            families << writing.front();
        }
    }
    return families;
}

}  // namespace travik::ui
