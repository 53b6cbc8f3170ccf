// Every class and struct of the application library that is visible outside its file has a name of
// its own. Two definitions of one name in one library break the one-definition rule without a word
// from the compiler or the linker: the second class's virtual functions and meta-object are silently
// taken from the first, and a widget paints with another widget's code. File-local helper classes
// stand in an anonymous namespace.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace {

// Top-level (unindented) class and struct definitions of each file, qualified by the named
// namespaces around them; those inside an anonymous namespace are left out.
QHash<QString, QStringList> definitionsUnder(const QString &appDir)
{
    static const QRegularExpression definition(QStringLiteral(R"re(^(?:class|struct)\s+(?:\[\[\w+\]\]\s+)?(\w+)\b(?!\s*::)([^;]*)$)re"));
    static const QRegularExpression opening(QStringLiteral(R"re(^namespace\s*(\w*)\s*\{)re"));
    static const QRegularExpression closing(QStringLiteral(R"re(^\}\s*//\s*namespace)re"));
    QHash<QString, QStringList> files;
    QDirIterator it(appDir, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(appDir).relativeFilePath(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        QStringList scopes; // the open namespaces; an empty name is an anonymous one
        int number = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++number;
            if (const QRegularExpressionMatch m = opening.match(line); m.hasMatch()) {
                if (!line.contains(QLatin1Char('}')))
                    scopes << m.captured(1);
                continue;
            }
            if (closing.match(line).hasMatch()) {
                if (!scopes.isEmpty())
                    scopes.removeLast();
                continue;
            }
            const QRegularExpressionMatch m = definition.match(line);
            if (!m.hasMatch() || scopes.contains(QString()))
                continue;
            const QString name = (scopes.isEmpty() ? QString() : scopes.join(QStringLiteral("::")) + QStringLiteral("::")) +
                                 m.captured(1);
            const QString place = relative + QLatin1Char(':') + QString::number(number);
            QStringList &where = files[name];
            bool sameFile = false;
            for (const QString &p : where)
                sameFile = sameFile || p.section(QLatin1Char(':'), 0, 0) == relative;
            if (!sameFile)
                where << place;
        }
    }
    return files;
}

} // namespace

TEST(ClassNames, NoTwoFilesDefineOneVisibleClassName)
{
    const QString appDir = QStringLiteral(KAVELO_SOURCE_DIR "/app");
    ASSERT_TRUE(QDir(appDir).exists()) << appDir.toStdString();
    const QHash<QString, QStringList> found = definitionsUnder(appDir);
    ASSERT_FALSE(found.isEmpty());
    QStringList clashes;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        if (it.value().size() > 1)
            clashes << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    clashes.sort();
    EXPECT_TRUE(clashes.isEmpty()) << "class names defined in more than one file (move file-local ones into an "
                                      "anonymous namespace):\n"
                                   << clashes.join(QLatin1Char('\n')).toStdString();
}
