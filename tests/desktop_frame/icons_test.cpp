// Every icon the application names has its picture among the built resources.

#include "core/helper/image_helper.h"
#include "support/log_capture.h"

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
    R"re([iI]con\w*\s*=\s*[\w.]+\s*\?\s*QStringLiteral\("([^"/]+)"\)\s*:\s*QStringLiteral\("([^"/]+)"\))re",
    R"re([\w.]+\s*\?\s*QStringLiteral\("([^"/]+)"\)\s*:\s*[\w.]*[iI]con\b)re",
    R"re((?:ScannerIconButton|menuTrigger|AppActionChip)\(\s*(?:\w+,\s*)?QStringLiteral\("([^"/]+)"\))re",
    R"re(circled\(\w+,\s*QStringLiteral\("[^"]+"\),\s*QStringLiteral\("([^"/]+)"\))re",
    R"re(entry\(l,\s*u"[^"]*",\s*u"[^"]*",\s*u"[^"]*",\s*"([^"]+)",\s*(?:"([^"]+)"|nullptr))re",
};

// The text from `open` (just after an opening parenthesis) up to its closing parenthesis, split at
// the commas of its own level; strings and nested brackets are skipped over. Empty when unbalanced.
QStringList argumentsAt(const QString &text, qsizetype open)
{
    QStringList arguments;
    QString current;
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            const qsizetype end = text.indexOf(u'"', i + 1);
            if (end < 0)
                return {};
            current += text.mid(i, end - i + 1);
            i = end;
            continue;
        }
        if (c == u'(' || c == u'{' || c == u'[')
            ++depth;
        else if (c == u')' || c == u'}' || c == u']') {
            if (depth == 0) {
                arguments << current.trimmed();
                return arguments;
            }
            --depth;
        } else if (c == u',' && depth == 0) {
            arguments << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    return {};
}

// Icon names handed as data: a lambda or function of the file that takes a parameter named like an
// icon ("icon", "iconName", "leadingIcon") and is called there with a literal in that place, as the
// detail rows ("email", "cake"), the export menu's entries ("pdf", "excel") and the settings rows do.
void iconArgumentsOfCallables(const QString &text, std::set<QString> &found)
{
    static const QRegularExpression callable(
        QStringLiteral(R"re((?:auto\s+(\w+)\s*=\s*\[[^\]]*\]\s*\(|\b(\w+)\s*\((?=[^;{}()]*\)\s*(?:const\s*)?(?:->[^{;]*)?\{)))re"));
    static const QRegularExpression iconParameter(QStringLiteral(R"re(^\S.*[\s*&](\w*[iI]con(?:Name)?)$)re"));
    // Icon names only: glyphs handed in the same place ("👤", "%") are drawn as text.
    static const QRegularExpression literal(QStringLiteral(R"re(^(?:QStringLiteral\(\s*)?u?"([A-Za-z0-9_.-]+)"\s*\)?$)re"));
    for (auto m = callable.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch definition = m.next();
        const QString name = definition.captured(1).isEmpty() ? definition.captured(2) : definition.captured(1);
        if (name == u"if" || name == u"for" || name == u"while" || name == u"switch" || name == u"catch")
            continue;
        const QStringList parameters = argumentsAt(text, definition.capturedEnd());
        for (int position = 0; position < parameters.size(); ++position) {
            if (!iconParameter.match(parameters.at(position).section(u'=', 0, 0).trimmed()).hasMatch())
                continue;
            const QRegularExpression call(QStringLiteral("\\b%1\\s*\\(").arg(QRegularExpression::escape(name)));
            for (auto c = call.globalMatch(text); c.hasNext();) {
                const QRegularExpressionMatch use = c.next();
                if (use.capturedStart() == definition.capturedStart(2))
                    continue;
                const QStringList arguments = argumentsAt(text, use.capturedEnd());
                if (position < arguments.size())
                    if (const auto value = literal.match(arguments.at(position)); value.hasMatch())
                        found.insert(value.captured(1));
            }
        }
    }
}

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
        std::set<QString> handed;
        iconArgumentsOfCallables(text, handed);
        for (const QString &name : handed)
            names[name].insert(QFileInfo(path).fileName());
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
    // Names handed as data to the export menu and the detail rows.
    for (const char *handed : {"pdf", "excel", "cake", "account_balance"})
        EXPECT_TRUE(names.count(QString::fromLatin1(handed))) << handed << " is no longer found among the names the code hands";
}

TEST(IconsTest, TheFetchedIconsCarryTheirLicence)
{
    QFile licence(QStringLiteral(":/assets/icons/LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    EXPECT_TRUE(licence.readAll().contains("MIT"));
}

// A name without a picture draws blank, and the console says which name, once however often and at
// whatever size it is drawn.
TEST(IconsTest, AMissingIconIsLoggedOnceWithItsName)
{
    LogCapture log;
    for (int size : {16, 22, 16})
        ImageHelper::appSvgImage(QStringLiteral("no-such-icon-here"), QColor(Qt::black), size, size);
    ImageHelper::appSvgImage(QStringLiteral("home-2"), std::nullopt, 16, 16);
    const QStringList said = LogCapture::lines().filter(QStringLiteral("no-such-icon-here"));
    ASSERT_EQ(said.size(), 1) << LogCapture::lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said.first().contains(QStringLiteral("[ImageHelper]")));
    EXPECT_TRUE(LogCapture::lines().filter(QStringLiteral("home-2")).isEmpty());
}
