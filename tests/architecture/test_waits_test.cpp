// A GoogleTest case waits and checks with GoogleTest's own macros. Qt Test's QTRY_*, QVERIFY,
// QCOMPARE, QFAIL, QSKIP and QEXPECT_FAIL report to a Qt Test run that a GoogleTest case never has: on
// a failure (or a skip) they only return from the function, and the case passes with the rest of its
// checks unread. The tests and the soak's driver are scanned; what stands in a comment or in a string
// or character literal is not code and is left out first.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <utility>
#include <vector>

namespace {

// Whether the quote at i opens a raw string literal: R"delimiter( … )delimiter", the R standing
// alone or after an encoding prefix (u8, u, U, L).
bool opensRawString(const QString &source, qsizetype i)
{
    if (i == 0 || source.at(i - 1) != QLatin1Char('R'))
        return false;
    qsizetype before = i - 2;
    if (before >= 1 && source.mid(before - 1, 2) == QLatin1String("u8"))
        before -= 2;
    else if (before >= 0 && QStringLiteral("uUL").contains(source.at(before)))
        before -= 1;
    return before < 0 || !(source.at(before).isLetterOrNumber() || source.at(before) == QLatin1Char('_'));
}

// The source with its comments and the insides of its string and character literals (raw strings
// included) blanked, its line breaks kept, so that a line number of the result is the source's.
QString codeOnly(const QString &source)
{
    QString out;
    out.reserve(source.size());
    enum { code, lineComment, blockComment, string, character, raw } state = code;
    QString rawEnd;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i), next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        const auto keep = [&out](QChar ch) { out += ch == QLatin1Char('\n') ? ch : QLatin1Char(' '); };
        switch (state) {
        case code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = lineComment;
                keep(c);
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = blockComment;
                out += QStringLiteral("  ");
                ++i;
            } else if (c == QLatin1Char('"') && opensRawString(source, i)) {
                const qsizetype open = source.indexOf(QLatin1Char('('), i + 1);
                rawEnd = QLatin1Char(')') + source.mid(i + 1, open - i - 1) + QLatin1Char('"');
                state = raw;
                out += c;
            } else if (c == QLatin1Char('"')) {
                state = string;
                out += c;
            } else if (c == QLatin1Char('\'') && !(i > 0 && source.at(i - 1).isLetterOrNumber())) {
                // A quote after a digit or letter is a digit separator (1'000), not a literal.
                state = character;
                out += c;
            } else {
                out += c;
            }
            break;
        case lineComment:
            if (c == QLatin1Char('\n'))
                state = code;
            keep(c);
            break;
        case blockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = code;
                out += QStringLiteral("  ");
                ++i;
            } else {
                keep(c);
            }
            break;
        case string:
        case character:
            if (c == QLatin1Char('\\') && next != QLatin1Char('\n')) {
                out += QStringLiteral("  ");
                ++i;
            } else if ((state == string && c == QLatin1Char('"')) || (state == character && c == QLatin1Char('\''))) {
                state = code;
                out += c;
            } else if (c == QLatin1Char('\n')) {
                state = code; // an unclosed literal ends with its line
                out += c;
            } else {
                keep(c);
            }
            break;
        case raw:
            if (source.mid(i, rawEnd.size()) == rawEnd) {
                state = code;
                out += QString(rawEnd.size() - 1, QLatin1Char(' ')) + QLatin1Char('"');
                i += rawEnd.size() - 1;
            } else {
                keep(c);
            }
            break;
        }
    }
    return out;
}

// Each Qt Test check of the source: its line (from 1) and the macro.
std::vector<std::pair<int, QString>> qtTestChecksIn(const QString &source)
{
    static const QRegularExpression qtTestCheck(
        QStringLiteral(R"re(\b(QTRY_[A-Z0-9_]+|QVERIFY[A-Z0-9_]*|QCOMPARE[A-Z0-9_]*|QFAIL|QSKIP|QEXPECT_FAIL)\s*\()re"));
    std::vector<std::pair<int, QString>> found;
    const QStringList lines = codeOnly(source).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        for (QRegularExpressionMatchIterator it = qtTestCheck.globalMatch(lines.at(i)); it.hasNext();)
            found.emplace_back(i + 1, it.next().captured(1));
    return found;
}

} // namespace

TEST(TestWaits, NoTestChecksWithQtTestMacrosThatAGoogleTestCaseNeverSees)
{
    for (const char *folder : {"tests", "tools/soak"}) {
        const QString root = QStringLiteral(KAVELO_SOURCE_DIR "/") + QLatin1String(folder);
        int files = 0;
        QDirIterator it(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("/test_waits_test.cpp")))
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
            ++files;
            for (const auto &[line, macro] : qtTestChecksIn(QString::fromUtf8(file.readAll())))
                ADD_FAILURE() << folder << "/" << QDir(root).relativeFilePath(path).toStdString() << ":" << line << ": "
                              << macro.toStdString()
                              << " in a GoogleTest case; use ASSERT_EVENTUALLY or a GoogleTest check (support/eventually.h)";
        }
        EXPECT_GT(files, 0) << folder;
    }
}

// The scanner itself, on planted lines: each names the checks it must find (none: it must find none).
TEST(TestWaits, TheScannerFindsEveryQtTestCheckAndNothingInCommentsOrStrings)
{
    const struct {
        const char *source;
        QStringList found;
    } cases[] = {
        {"QVERIFY(ready);", {"QVERIFY"}},
        {"QVERIFY2(ready, \"why\");", {"QVERIFY2"}},
        {"QTRY_VERIFY(ready);", {"QTRY_VERIFY"}},
        {"QTRY_VERIFY2(ready, \"why\");", {"QTRY_VERIFY2"}},
        {"QTRY_VERIFY2_WITH_TIMEOUT(ready, \"why\", 500);", {"QTRY_VERIFY2_WITH_TIMEOUT"}},
        {"QTRY_COMPARE_WITH_TIMEOUT(a, b, 500);", {"QTRY_COMPARE_WITH_TIMEOUT"}},
        {"QCOMPARE (a, b);", {"QCOMPARE"}},
        {"QFAIL(\"no\");", {"QFAIL"}},
        {"QSKIP(\"later\");", {"QSKIP"}},
        {"QEXPECT_FAIL(\"\", \"known\", Continue);", {"QEXPECT_FAIL"}},
        // A "//" inside a string does not end the line's code.
        {"const QString url = \"http://host/\"; QVERIFY(url.size());", {"QVERIFY"}},
        {"const char quote = '\"'; QCOMPARE(quote, '\"');", {"QCOMPARE"}},
        {"const char *path = \"a\\\"//b\"; QSKIP(path);", {"QSKIP"}},
        {"auto big = 1'000; QFAIL(\"x\");", {"QFAIL"}},
        {"QVERIFY(a); QCOMPARE(b, c);", {"QVERIFY", "QCOMPARE"}},
        {"// QVERIFY(ready);", {}},
        {"EXPECT_TRUE(ready); // not QCOMPARE(a, b)", {}},
        {"/* QTRY_VERIFY2(ready, \"why\"); */ EXPECT_TRUE(ready);", {}},
        {"/* a comment\n   QVERIFY(ready);\n*/", {}},
        {"const char *text = \"QVERIFY(ready)\";", {}},
        {"const auto re = R\"re(QCOMPARE(a, b) // )re\"; EXPECT_TRUE(ok);", {}},
        {"const auto re = R\"(x)\"; QVERIFY(ok);", {"QVERIFY"}},
        {"EXPECT_TRUE(QVERIFYING);", {}},
        {"MY_QVERIFY(ready);", {}},
    };
    for (const auto &c : cases) {
        QStringList found;
        for (const auto &[line, macro] : qtTestChecksIn(QString::fromUtf8(c.source)))
            found << macro;
        EXPECT_EQ(found.join(QStringLiteral(", ")).toStdString(), c.found.join(QStringLiteral(", ")).toStdString()) << c.source;
    }
    // The line of a finding is the source's, past a comment that spans lines.
    const auto found = qtTestChecksIn(QStringLiteral("/* one\ntwo */\nint x;\n  QSKIP(\"x\");\n"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().first, 4);
}
