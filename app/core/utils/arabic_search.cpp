#include "core/utils/arabic_search.h"

#include <vector>

#include <algorithm>
#include <array>

namespace {

struct FoldEntry {
    const char16_t *from;
    const char16_t *to;
};

// Applied in this order, each entry replacing every occurrence of its source.
constexpr std::array<FoldEntry, 37> kFoldMap{{
    {u"\u0623", u"\u0627"}, {u"\u0625", u"\u0627"}, {u"\u0622", u"\u0627"}, {u"\u0671", u"\u0627"},
    {u"\u0649", u"\u064A"}, {u"\u0629", u"\u0647"},
    {u"\u0640", u""}, {u"\u064B", u""}, {u"\u064C", u""}, {u"\u064D", u""}, {u"\u064E", u""},
    {u"\u064F", u""}, {u"\u0650", u""}, {u"\u0651", u""}, {u"\u0652", u""},
    {u"\u0660", u"0"}, {u"\u0661", u"1"}, {u"\u0662", u"2"}, {u"\u0663", u"3"}, {u"\u0664", u"4"},
    {u"\u0665", u"5"}, {u"\u0666", u"6"}, {u"\u0667", u"7"}, {u"\u0668", u"8"}, {u"\u0669", u"9"},
    {u"\u0130", u"i"}, {u"\u0131", u"i"}, {u"i\u0307", u"i"},
    {u"\u011E", u"\u011F"}, {u"\u015E", u"\u015F"}, {u"\u00C7", u"\u00E7"}, {u"\u00D6", u"\u00F6"},
    {u"\u00DC", u"\u00FC"},
    {u"\u00A0", u" "}, {u"\u200E", u""}, {u"\u200F", u""}, {u"\u200B", u""},
}};

constexpr char16_t kRemove = 0xFFFF;

// Entries 1 to 27 and 29 to 37 replace single code units by at most one code unit and never feed one
// another, so each is a lookup; entry 28 (i + combining dot above) runs between the two groups.
char16_t firstGroup(char16_t c)
{
    if (c < 0x0130)
        return c;
    switch (c) {
    case 0x0623: case 0x0625: case 0x0622: case 0x0671: return 0x0627;
    case 0x0649: return 0x064A;
    case 0x0629: return 0x0647;
    case 0x0640: return kRemove;
    case 0x0130: case 0x0131: return u'i';
    default: break;
    }
    if (c >= 0x064B && c <= 0x0652)
        return kRemove;
    if (c >= 0x0660 && c <= 0x0669)
        return char16_t(u'0' + (c - 0x0660));
    return c;
}

char16_t secondGroup(char16_t c)
{
    switch (c) {
    case 0x011E: return 0x011F;
    case 0x015E: return 0x015F;
    case 0x00C7: return 0x00E7;
    case 0x00D6: return 0x00F6;
    case 0x00DC: return 0x00FC;
    case 0x00A0: return u' ';
    case 0x200E: case 0x200F: case 0x200B: return kRemove;
    default: return c;
    }
}

} // namespace

// The local database's lower() is this same lower case (syncdb's SQL functions), so that both
// halves agree on every script; capital I with dot above becomes i and a combining dot above, which
// entry 28 then folds.
QString ArabicSearch::_lower(const QString &text) { return text.toLower(); }

QString ArabicSearch::normalizeTerm(const QString &input)
{
    const QString text = _lower(input);
    const qsizetype n = text.size();
    QString out(n, Qt::Uninitialized);
    QChar *dst = out.data();
    qsizetype len = 0;
    const QChar *src = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t mapped = firstGroup(src[i].unicode());
        if (mapped != kRemove)
            dst[len++] = QChar(mapped);
    }
    qsizetype write = 0;
    for (qsizetype read = 0; read < len; ++read) {
        const char16_t c = dst[read].unicode();
        if (c == u'i' && read + 1 < len && dst[read + 1].unicode() == 0x0307) {
            dst[write++] = QChar(u'i');
            ++read;
            continue;
        }
        const char16_t mapped = secondGroup(c);
        if (mapped != kRemove)
            dst[write++] = QChar(mapped);
    }
    out.truncate(write);
    return out.trimmed();
}

namespace {
// The folding of the entries kept, in their order.
QString foldWith(const QString &expression, const std::vector<const FoldEntry *> &entries)
{
    // SQLite's parser refuses about thirty nested calls, so the replacements are applied in steps of
    // kFoldStep, each step a scalar subquery over the result of the one before. The innermost step has
    // no FROM clause of its own, so the expression's columns resolve to the caller's query.
    constexpr size_t kFoldStep = 13;
    QString sql;
    QString value = QStringLiteral("LOWER(") + expression + QLatin1Char(')');
    int step = 0;
    for (size_t start = 0; start < entries.size(); start += kFoldStep) {
        const size_t end = std::min(entries.size(), start + kFoldStep);
        for (size_t i = start; i < end; ++i) {
            value = QStringLiteral("REPLACE(") + value + QStringLiteral(", '") + QString::fromUtf16(entries[i]->from)
                    + QStringLiteral("', '") + QString::fromUtf16(entries[i]->to) + QStringLiteral("')");
        }
        ++step;
        const QString alias = QStringLiteral("_arabic_fold_") + QString::number(step);
        sql = QStringLiteral("(SELECT ") + value + QStringLiteral(" AS ") + alias
              + (sql.isEmpty() ? QString() : QStringLiteral(" FROM ") + sql) + QLatin1Char(')');
        value = alias;
    }
    return sql.isEmpty() ? QLatin1Char('(') + value + QLatin1Char(')') : sql;
}
} // namespace

QString ArabicSearch::fold(const QString &expression)
{
    std::vector<const FoldEntry *> all;
    for (const FoldEntry &entry : kFoldMap)
        all.push_back(&entry);
    return foldWith(expression, all);
}

QString ArabicSearch::foldFor(const QString &expression, const QString &foldedTerm)
{
    // An entry whose result is not in the term only turns a letter the term cannot hold into another it
    // does not hold; one of two letters (i and a combining dot) also joins them, so it stays when the
    // term holds either.
    std::vector<const FoldEntry *> kept;
    for (const FoldEntry &entry : kFoldMap) {
        const QString from = QString::fromUtf16(entry.from), to = QString::fromUtf16(entry.to);
        bool needed = to.isEmpty() || foldedTerm.contains(to);
        for (qsizetype i = 0; !needed && from.size() > 1 && i < from.size(); ++i)
            needed = foldedTerm.contains(from.at(i));
        if (needed)
            kept.push_back(&entry);
    }
    return foldWith(expression, kept);
}
