// Every icon the application names has its picture among the built resources.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {
// Where the code names an icon: the SVG helper, the icon fields of buttons, fields and rows, the
// header's circled buttons, the drawer entries, the scanner's buttons and the cards' action chips.
const char *const kIconUses[] = {
    R"re(appSvgImage\(\s*QStringLiteral\("([^"/]+)"\))re",
    R"re(appSvgImage\(\s*[\w.]+\s*\?\s*QStringLiteral\("([^"/]+)"\)\s*:\s*QStringLiteral\("([^"/]+)"\))re",
    R"re([iI]con\w*\s*=\s*QStringLiteral\("([^"/]+)"\))re",
    R"re([\w.]+\s*\?\s*QStringLiteral\("([^"/]+)"\)\s*:\s*[\w.]*[iI]con\b)re",
    R"re((?:ScannerIconButton|menuTrigger|AppActionChip)\(\s*(?:\w+,\s*)?QStringLiteral\("([^"/]+)"\))re",
    R"re(circled\(\w+,\s*QStringLiteral\("[^"]+"\),\s*QStringLiteral\("([^"/]+)"\))re",
    R"re(entry\(l,\s*u"[^"]*",\s*u"[^"]*",\s*u"[^"]*",\s*"([^"]+)",\s*(?:"([^"]+)"|nullptr))re",
};

// Icon name -> the source files that name it.
std::map<QString, std::set<QString>> iconNamesInCode()
{
    std::map<QString, std::set<QString>> names;
    QList<QRegularExpression> uses;
    for (const char *pattern : kIconUses)
        uses << QRegularExpression(QString::fromUtf8(pattern));
    QDirIterator it(QStringLiteral(KAVELO_SOURCE_DIR "/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpression &use : uses) {
            for (auto m = use.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch found = m.next();
                for (int group = 1; group <= use.captureCount(); ++group)
                    if (!found.captured(group).isEmpty())
                        names[found.captured(group)].insert(QFileInfo(path).fileName());
            }
        }
    }
    return names;
}
} // namespace

TEST(IconsTest, EveryIconTheCodeNamesIsAPictureInTheResources)
{
    const auto names = iconNamesInCode();
    // The drawer alone names more than forty; fewer means the search no longer finds the uses.
    ASSERT_GT(names.size(), 40u);
    for (const auto &[name, files] : names) {
        const QString resource = QStringLiteral(":/assets/icons/") + name + QStringLiteral(".svg");
        QStringList where(files.begin(), files.end());
        EXPECT_TRUE(QFile::exists(resource)) << name.toStdString() << " (named in " << where.join(", ").toStdString()
                                             << ") has no picture; scripts/setup fetches those of tools/icons/icon_table.txt";
        EXPECT_TRUE(QSvgRenderer(resource).isValid()) << name.toStdString();
    }
    EXPECT_TRUE(names.count(QStringLiteral("home-2")) && names.count(QStringLiteral("bell_notification")) &&
                names.count(QStringLiteral("menu-open")) && names.count(QStringLiteral("eye")));
}

TEST(IconsTest, TheFetchedIconsCarryTheirLicence)
{
    QFile licence(QStringLiteral(":/assets/icons/LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    EXPECT_TRUE(licence.readAll().contains("MIT"));
}
