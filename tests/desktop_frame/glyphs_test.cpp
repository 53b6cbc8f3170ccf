// Every character that the screens write in their texts (labels, buttons, chips, messages) has a glyph
// in one of the application's font families, so that none draws as an empty box.

#include "core/styles/decoration.h"
#include "core/styles/theme_manager.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRawFont>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {
// Code point -> the source files whose string literals hold it.
std::map<char32_t, std::set<QString>> charactersOfTheTexts()
{
    std::map<char32_t, std::set<QString>> found;
    const QRegularExpression literal(QStringLiteral(R"re((?:QStringLiteral\(|\bu)"((?:[^"\\]|\\.)*)")re"));
    for (const QString &folder : {QStringLiteral("views"), QStringLiteral("core/widgets")}) {
        QDirIterator it(QStringLiteral(KAVELO_SOURCE_DIR "/app/") + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = literal.globalMatch(text); m.hasNext();)
                for (char32_t c : m.next().captured(1).toUcs4()) {
                    if (c < 0x80)
                        continue;
                    // Marks, joiners, direction marks and variation selectors have no glyph of their own.
                    const QChar::Category category = QChar::category(c);
                    if (category == QChar::Other_Format || category == QChar::Mark_NonSpacing ||
                        category == QChar::Mark_Enclosing || category == QChar::Separator_Space)
                        continue;
                    found[c].insert(QFileInfo(file.fileName()).fileName());
                }
        }
    }
    return found;
}
} // namespace

TEST(GlyphsTest, EveryCharacterOfTheScreensTextsHasAGlyphInTheAppFonts)
{
    ThemeManager::loadFonts();
    QList<QRawFont> faces; // each face alone, without the fallbacks the system would add
    for (const QString &family : appFontFamilies()) {
        if (family == QLatin1String("Cairo") && !QFontDatabase::hasFamily(family))
            continue; // fetched at set-up; without it Noto Sans takes its place
        EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString() << " is not installed (scripts/setup installs it)";
        QFont font(family);
        font.setPixelSize(14);
        faces << QRawFont::fromFont(font);
    }
    const auto characters = charactersOfTheTexts();
    // Arabic, Turkish and the symbols: far more than a hundred; fewer means the scan no longer finds the texts.
    ASSERT_GT(characters.size(), 100u);
    EXPECT_TRUE(characters.count(U'🧾') && characters.count(U'ش') && characters.count(U'ğ'));
    for (const auto &[c, files] : characters) {
        bool covered = false;
        for (const QRawFont &face : faces)
            covered = covered || face.supportsCharacter(uint(c));
        const QStringList where(files.begin(), files.end());
        EXPECT_TRUE(covered) << "U+" << QString::number(uint(c), 16).toUpper().toStdString() << " ("
                             << QString::fromUcs4(&c, 1).toStdString() << ", in " << where.join(", ").toStdString()
                             << ") has no glyph in " << appFontFamilies().join(", ").toStdString();
    }
}

// A title made larger than the application's font grows whether the font is set in pixels (as the
// application's are) or in points.
TEST(GlyphsTest, AScaledFontGrowsInTheUnitItIsSetIn)
{
    const QFont pixels = ThemeManager::scaled(ThemeManager::font(14), 1.5);
    EXPECT_EQ(pixels.pixelSize(), 21);
    QFont points;
    points.setPointSizeF(10);
    EXPECT_DOUBLE_EQ(ThemeManager::scaled(points, 1.2).pointSizeF(), 12);
    EXPECT_EQ(ThemeManager::scaled(ThemeManager::font(10), 0.01).pixelSize(), 1);
}
