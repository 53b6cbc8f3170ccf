// GCC 12 destroys some temporaries of a co_await expression twice and corrupts the heap: a braced
// initializer list, a lambda (turned into a std::function or passed on as it is) and a conditional
// expression written inside the awaited call's arguments. Each is named in a local before the
// co_await instead. Every source under app/ and syncdb/ is read and each co_await expression checked.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <vector>

namespace {

// One entry for each co_await expression: the line counts from 1, and several shapes are joined
// with commas.
struct Finding {
    int line;
    QString shape;
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The source with comments, string and character literals blanked out (line breaks kept), so that
// only code is scanned.
QString codeOnly(const QString &src)
{
    // Works on a copy of equal length, so positions and line breaks in the result match the
    // source.
    QString out = src;
    const qsizetype n = src.size();
    // Blanks from `from` up to but not including `to`. The upper limit may lie past the end of the
    // text, as it can after a trailing backslash, so it is checked against the size.
    auto blank = [&out](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < out.size(); ++k)
            if (out[k] != QLatin1Char('\n'))
                out[k] = QLatin1Char(' ');
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = src[i];
        const QChar next = i + 1 < n ? src[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            qsizetype end = src.indexOf(QLatin1Char('\n'), i);
            // An ending that is not found counts as the end of the text, so the loop moves forward
            // on unfinished input too.
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
            continue;
        }
        // A raw string, also after an encoding prefix (u8R"…", LR"…").
        const bool rawStart = c == QLatin1Char('R') && next == QLatin1Char('"') &&
                              (i == 0 || !isWordChar(src[i - 1]) || QStringLiteral("8uUL").contains(src[i - 1]));
        if (rawStart) {
            const qsizetype open = src.indexOf(QLatin1Char('('), i + 2);
            if (open > 0) {
                // A raw string ends only at its own delimiter: R"re(…)re" is closed by )re", and
                // quotes or brackets before that are content.
                const QString terminator = QLatin1Char(')') + src.mid(i + 2, open - i - 2) + QLatin1Char('"');
                qsizetype end = src.indexOf(terminator, open + 1);
                end = end < 0 ? n : end + terminator.size();
                blank(i + 1, end);
                i = end;
                continue;
            }
        }
        // In 1'000 the quote stands between digits. Taken as the start of a character literal, it
        // would blank the rest of the line, including brackets the scanner needs.
        const bool digitSeparator = c == QLatin1Char('\'') && i > 0 && src[i - 1].isDigit() && next.isLetterOrNumber();
        if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && !digitSeparator) {
            qsizetype j = i + 1;
            // Stops at the line break as well, so a stray quote spoils no more than its own line.
            while (j < n && src[j] != c && src[j] != QLatin1Char('\n')) {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the literal.
                if (src[j] == QLatin1Char('\\'))
                    ++j;
                ++j;
            }
            // Only the content is blanked; the quotes stay, and the scan goes on after the closing
            // one.
            blank(i + 1, j);
            i = j + 1;
            continue;
        }
        ++i;
    }
    return out;
}

// The index of the bracket that closes the one at `at`, or the end.
qsizetype closing(const QString &s, qsizetype at)
{
    // The position must hold an opening bracket. Only that kind of bracket is counted, so the text
    // has to come from codeOnly, where brackets in literals are already blanked.
    const QChar open = s[at];
    const QChar close = open == QLatin1Char('(') ? QLatin1Char(')') : open == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('}');
    int depth = 0;
    for (qsizetype i = at; i < s.size(); ++i) {
        if (s[i] == open)
            ++depth;
        else if (s[i] == close && --depth == 0)
            return i;
    }
    return s.size();
}

// The shapes found inside the arguments of each co_await expression of the code.
std::vector<Finding> shapesIn(const QString &code)
{
    std::vector<Finding> found;
    const QString keyword = QStringLiteral("co_await");
    const qsizetype n = code.size();
    for (qsizetype at = code.indexOf(keyword); at >= 0; at = code.indexOf(keyword, at + keyword.size())) {
        // Accepts the keyword only as a whole word, not as part of a longer name.
        if ((at > 0 && isWordChar(code[at - 1])) || (at + keyword.size() < n && isWordChar(code[at + keyword.size()])))
            continue;
        QStringList shapes;
        // A shape that occurs twice in one expression is reported once.
        auto note = [&shapes](const char *shape) {
            if (!shapes.contains(QLatin1String(shape)))
                shapes << QLatin1String(shape);
        };
        // Depth counts the brackets opened since the keyword: 0 is the awaited expression itself,
        // and 1 or more lies within its brackets.
        int depth = 0;
        qsizetype i = at + keyword.size();
        while (i < n) {
            const QChar c = code[i];
            if (depth >= 1 && c == QLatin1Char('[')) {
                // The last character before the bracket that is not a space tells a lambda from a
                // subscript: in f(a, [x] it is a comma, in values[2] it is a letter.
                qsizetype k = i - 1;
                while (k > 0 && code[k].isSpace())
                    --k;
                if (QStringLiteral("(,{=").contains(code[k])) {
                    // A lambda: its body is code of its own, scanned at its own co_awaits.
                    note("a lambda");
                    // Steps over the capture list, then over the parameters if there are any, and
                    // then over a return type such as -> Task<void> to reach the body.
                    qsizetype j = closing(code, i) + 1;
                    while (j < n && code[j] != QLatin1Char('{') && code[j] != QLatin1Char('('))
                        ++j;
                    if (j < n && code[j] == QLatin1Char('(')) {
                        j = closing(code, j) + 1;
                        while (j < n && code[j] != QLatin1Char('{'))
                            ++j;
                    }
                    // Continues after the body, so a conditional inside the lambda is not charged
                    // to the outer call. A co_await in the body is still found, because the outer
                    // loop searches on from the keyword and not from here.
                    i = j < n ? closing(code, j) + 1 : n;
                    continue;
                }
            }
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
                if (c == QLatin1Char('{') && depth >= 1)
                    note("a braced initializer list");
                ++depth;
            } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
                // This bracket was opened before the co_await, so the expression ends here. In if
                // (co_await f(a)) { x = {1}; } the scan stops at the last parenthesis of the
                // condition and does not reach the braces.
                if (--depth < 0)
                    break;
            } else if (depth == 0) {
                // The two colons of QCoro::sleepFor belong to a name and must not end the
                // expression, while the single colon in ok ? co_await f(a) : 0 does. Reading the
                // previous character is in range because the keyword comes before it.
                const bool scope = c == QLatin1Char(':') && ((i + 1 < n && code[i + 1] == QLatin1Char(':')) || code[i - 1] == QLatin1Char(':'));
                if (c == QLatin1Char(';') || c == QLatin1Char(',') || c == QLatin1Char('?') || (c == QLatin1Char(':') && !scope))
                    break;
            } else if (c == QLatin1Char('?')) {
                // Only a conditional within brackets counts, such as f(x ? a : b); one at depth 0
                // has already ended the scan above.
                note("a conditional expression");
            }
            ++i;
        }
        // The line is found by counting the breaks before the keyword, which works because
        // codeOnly keeps them.
        if (!shapes.isEmpty())
            found.push_back({int(code.left(at).count(QLatin1Char('\n'))) + 1, shapes.join(QStringLiteral(", "))});
    }
    return found;
}

} // namespace

TEST(CoroutineShapes, TheScannerFindsEachShapeAndNothingElse)
{
    struct Case {
        const char *code;
        const char *shapes; // empty: nothing found
    };
    // The rows with an empty second part are near misses: a subscript, a digit separator, a raw
    // string, a comment, and braces or conditionals outside the awaited call.
    const Case cases[] = {
        {"co_await db.getAll(sql, {id});", "a braced initializer list"},
        {"co_await f(QVariantList{a, b});", "a braced initializer list"},
        {"co_await db.writeTransaction([&](WriteContext &tx) -> Task<void> { co_await tx.execute(s, p); });", "a lambda"},
        {"co_await show(this, [] { return 1; }, 3);", "a lambda"},
        {"co_await f(x ? a : b);", "a conditional expression"},
        {"co_await (p ? *p : q).run();", "a conditional expression"},
        {"co_await f(a, [x](int v) { return v ? 1 : 2; });", "a lambda"},
        {"co_await f(a, b);", ""},
        {"const int v = ok ? co_await f(a) : 0;", ""},
        {"if (co_await f(a)) { x = {1}; }", ""},
        {"co_await f(values[2], \"{?}\", '{'); // {x ? y : z}", ""},
        {"co_await QCoro::sleepFor(std::chrono::milliseconds(1'000));", ""},
        {"co_await f(R\"({\"a\": 1})\");", ""},
        {"auto x = y; /* co_await f({1}) */", ""},
    };
    for (const Case &c : cases) {
        const std::vector<Finding> found = shapesIn(codeOnly(QString::fromUtf8(c.code)));
        const QString expected = QString::fromUtf8(c.shapes);
        if (expected.isEmpty()) {
            EXPECT_TRUE(found.empty()) << c.code << " → " << (found.empty() ? "" : found.front().shape.toStdString());
        } else {
            // Exactly one finding is expected, so the harmless co_await inside the transaction
            // lambda must not add a second.
            ASSERT_EQ(found.size(), 1u) << c.code;
            EXPECT_EQ(found.front().shape, expected) << c.code;
        }
    }
}

TEST(CoroutineShapes, NoCoAwaitExpressionHoldsAShapeThatGcc12DestroysTwice)
{
    int files = 0;
    for (const char *root : {"app", "syncdb"}) {
        const QString dir = QStringLiteral(KAVELO_SOURCE_DIR "/") + QLatin1String(root);
        // A wrong source path stops the test here, before an empty walk could look like success.
        ASSERT_TRUE(QDir(dir).exists()) << dir.toStdString();
        QDirIterator it(dir, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            // An unreadable file fails the test, because skipping it would leave its code
            // unchecked.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
            ++files;
            const QString relative = QDir(QStringLiteral(KAVELO_SOURCE_DIR)).relativeFilePath(path);
            // Each finding is a separate non-fatal failure, so one run lists them across all the
            // files it reads.
            for (const Finding &f : shapesIn(codeOnly(QString::fromUtf8(file.readAll()))))
                ADD_FAILURE() << relative.toStdString() << ":" << f.line << ": " << f.shape.toStdString()
                              << " inside a co_await expression; name it in a local before the co_await";
        }
    }
    // Guards against a run that passes only because no source file was read.
    EXPECT_GT(files, 0);
}
