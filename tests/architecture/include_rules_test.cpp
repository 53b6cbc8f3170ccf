// Includes point one way, downwards: views → controllers → services → models, with the generic kit
// in core/ at the bottom. Every #include under app/ is read and checked against the layers' rules.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace {

struct Rule {
    QString layer;          // a folder under app/
    QStringList forbidden;  // first folders of an include path this layer never includes
};

// The application's own top folders; an include that starts with none of them is a library's.
const QStringList kAppFolders = {"bindings", "controllers", "core", "models", "repositories", "services", "views"};

const std::vector<Rule> &rules()
{
    static const std::vector<Rule> table = {
        {"controllers", {"views"}},
        {"services", {"controllers", "views"}},
        {"repositories", {"controllers", "views"}},
        {"models", {"services", "controllers", "views", "repositories", "bindings"}},
        // The generic kit knows no feature: only core itself (and syncdb, engine, libraries).
        {"core", {"bindings", "controllers", "models", "repositories", "services", "views"}},
    };
    return table;
}

struct Violation {
    QString file;
    int line;
    QString include;
};

std::vector<Violation> violationsUnder(const QString &appDir)
{
    static const QRegularExpression includeLine(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
    std::vector<Violation> out;
    QDirIterator it(appDir, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(appDir).relativeFilePath(path);
        const QString layer = relative.section('/', 0, 0);
        const Rule *rule = nullptr;
        for (const Rule &r : rules())
            if (r.layer == layer)
                rule = &r;
        if (!rule)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        int number = 0;
        while (!in.atEnd()) {
            const QString text = in.readLine();
            ++number;
            const QRegularExpressionMatch m = includeLine.match(text);
            if (!m.hasMatch())
                continue;
            const QString target = m.captured(1);
            const QString first = target.section('/', 0, 0);
            if (kAppFolders.contains(first) && rule->forbidden.contains(first))
                out.push_back({relative, number, target});
        }
    }
    return out;
}

} // namespace

TEST(IncludeRules, NoIncludeRunsAgainstTheLayers)
{
    const QString appDir = QStringLiteral(KAVELO_SOURCE_DIR "/app");
    ASSERT_TRUE(QDir(appDir).exists()) << appDir.toStdString();
    const std::vector<Violation> found = violationsUnder(appDir);
    for (const Violation &v : found)
        ADD_FAILURE() << "app/" << v.file.toStdString() << ":" << v.line << " includes \"" << v.include.toStdString()
                      << "\", which its layer never includes";
    EXPECT_TRUE(found.empty());
}
