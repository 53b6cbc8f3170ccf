/*
 * Keeps one index of texts in three languages and turns a text from one language to another by
 * looking it up there. The index is filled on the first call from the gathered triples and the
 * keyed tables, and later additions are appended to it. A lookup tries the whole text, then texts
 * with place holders, then a text after a leading mark, then the parts between separators; the
 * first success wins. Both public functions hold the same mutex while they use the index.
 */
#include "core/localization/text_catalogue.h"

#include "core/localization/app_localizations.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// The position in forms is the number slot() gives. An empty form means there is no wording in
// that language: it is not indexed, and the lookups skip the entry when that form is asked for.
struct Entry {
    std::array<QString, 3> forms; // Arabic, English, Turkish
};

// A text with place holders (%1, %2 …) of one language, cut into what stands around them.
struct Pattern {
    int entry = 0;
    // "Page %1 of %2" gives the pieces "Page ", " of " and "" with the holders 1 and 2, and "Page
    // " as the longest piece.
    QStringList pieces;  // pieces.size() == holders.size() + 1
    QList<int> holders;  // the number of each place holder, in order
    QString longestPiece;
};

// The slots 0, 1 and 2 add up to 3, and the lookups rely on this to find the third language as 3 -
// from - to.
int slot(AppLanguage language)
{
    switch (language) {
    case AppLanguage::English:
        return 1;
    case AppLanguage::Turkish:
        return 2;
    default:
        return 0;
    }
}

// The catalogue stops growing here: run-time texts made from data must not take the memory.
constexpr int kMaxEntries = 200000;

class Catalogue {
public:
    Catalogue()
    {
        // The order of filling matters: where entries share a text, the earlier one answers, so
        // the gathered texts come before the keyed tables, and both before texts added at run
        // time.
        for (int i = 0; i < kSourceTextTripleCount; ++i) {
            const TextTriple &t = kSourceTextTriples[i];
            add(QString::fromUtf16(t.ar), QString::fromUtf16(t.en), QString::fromUtf16(t.tr));
        }
        addKeyedTables();
    }

    void add(const QString &ar, const QString &en, const QString &tr)
    {
        if (entries_.size() >= kMaxEntries || (ar.isEmpty() && en.isEmpty() && tr.isEmpty()))
            return;
        const std::array<QString, 3> forms{ar, en, tr};
        // A triple equal in all three forms to one filed under the same Arabic text is dropped.
        // One that shares only the Arabic gets its own entry, since one Arabic text may have
        // several wordings elsewhere.
        for (int index : byForm_[0].value(ar))
            if (entries_[index].forms == forms)
                return;
        const int index = int(entries_.size());
        entries_.push_back(Entry{forms});
        for (int language = 0; language < 3; ++language) {
            if (forms[language].isEmpty())
                continue;
            byForm_[language][forms[language]].append(index);
            addPattern(index, language);
        }
    }

    // The depth limits the recursion: 0 for a call from outside, 1 for a value of a place holder
    // or a part between separators. At depth 1 only the whole text and the patterns are tried, and
    // the values inside a pattern are left as they are.
    std::optional<QString> translate(const QString &text, int from, int to, int depth = 0) const
    {
        if (text.trimmed().isEmpty() || from == to)
            return std::nullopt;
        // A text that already stands in the target language is left, even if it is also a text of
        // the source language; so a second walk over the same widgets does not turn it again.
        if (byForm_[to].contains(text))
            return std::nullopt;
        if (std::optional<QString> whole = exact(text, from, to))
            return whole;
        if (std::optional<QString> filled = fromPattern(text, from, to, depth))
            return filled;
        if (depth == 0) {
            if (std::optional<QString> one = marked(text, from, to))
                return one;
            return joined(text, from, to);
        }
        return std::nullopt;
    }

private:
    void addKeyedTables()
    {
        const AppLocalizationsAr ar;
        const AppLocalizationsEn en;
        const AppLocalizationsTr tr;
        const AppTextTable &a = ar.texts(), &e = en.texts(), &t = tr.texts();
        const QString AppTextTable::*keys[] = {
            &AppTextTable::bank, &AppTextTable::cash, &AppTextTable::check, &AppTextTable::execute,
            &AppTextTable::pleaseEnterValidAmount, &AppTextTable::pleaseFillBankTransferFields,
            &AppTextTable::paymentSavedSuccessfully, &AppTextTable::select_customer, &AppTextTable::select_payment_type,
            &AppTextTable::select_supplier, &AppTextTable::cancel, &AppTextTable::save, &AppTextTable::deleteText,
            &AppTextTable::edit, &AppTextTable::retry, &AppTextTable::done, &AppTextTable::search, &AppTextTable::filter,
            &AppTextTable::print, &AppTextTable::somethingWentWrong, &AppTextTable::noItemsFound, &AppTextTable::isRequired,
            &AppTextTable::itemName, &AppTextTable::quantity, &AppTextTable::amount, &AppTextTable::price,
            &AppTextTable::costPrice, &AppTextTable::discount, &AppTextTable::date, &AppTextTable::fromDate,
            &AppTextTable::toDate, &AppTextTable::invoiceNumber, &AppTextTable::expiryDate, &AppTextTable::numberOfBoxes,
            &AppTextTable::numberOfStrips, &AppTextTable::numberOfPills, &AppTextTable::notes, &AppTextTable::dateHint};
        for (const auto key : keys)
            add(a.*key, e.*key, t.*key);
    }

    // Cuts a form at its place holders so that fill() can match filled texts against it. Forms
    // without a place holder, such as "50% off", get no pattern and are found only as whole texts.
    void addPattern(int index, int language)
    {
        static const QRegularExpression holder(QStringLiteral("%L?(\\d{1,2})"));
        const QString &form = entries_[index].forms[language];
        if (!form.contains(QLatin1Char('%')))
            return;
        Pattern pattern;
        pattern.entry = index;
        qsizetype at = 0;
        for (QRegularExpressionMatchIterator it = holder.globalMatch(form); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            pattern.pieces << form.mid(at, match.capturedStart() - at);
            pattern.holders << match.captured(1).toInt();
            at = match.capturedEnd();
        }
        if (pattern.holders.isEmpty())
            return;
        pattern.pieces << form.mid(at);
        for (const QString &piece : std::as_const(pattern.pieces))
            if (piece.size() > pattern.longestPiece.size())
                pattern.longestPiece = piece;
        // A text that is only place holders and signs would match almost anything.
        if (!std::any_of(pattern.longestPiece.cbegin(), pattern.longestPiece.cend(), [](QChar c) { return c.isLetter(); }))
            return;
        patterns_[language].push_back(std::move(pattern));
    }

    std::optional<QString> exact(const QString &text, int from, int to) const
    {
        // The source language goes first, then the third one, for texts left over from an earlier
        // switch. From 1 to 2 the third is 3 - 1 - 2 = 0. This holds only while from and to
        // differ, which translate() has checked.
        for (int language : {from, 3 - from - to}) {
            const auto found = byForm_[language].constFind(text);
            if (found == byForm_[language].constEnd())
                continue;
            // Of the entries with this text, the first whose form in `to` is there.
            for (int index : *found)
                if (!entries_[index].forms[to].isEmpty())
                    return entries_[index].forms[to];
        }
        return std::nullopt;
    }

    std::optional<QString> fromPattern(const QString &text, int from, int to, int depth) const
    {
        for (int language : {from, 3 - from - to}) {
            for (const Pattern &pattern : patterns_[language]) {
                // A cheap test that rules out most patterns before the piece by piece match; a
                // text that fits must contain the longest piece.
                if (!text.contains(pattern.longestPiece))
                    continue;
                QHash<int, QString> values;
                if (!fill(text, pattern, values))
                    continue;
                QString result = entries_[pattern.entry].forms[to];
                if (result.isEmpty())
                    continue;
                static const QRegularExpression holder(QStringLiteral("%L?(\\d{1,2})"));
                QString built;
                qsizetype at = 0;
                bool complete = true;
                // Walks the place holders in the order of the target form, which may differ from
                // the source. With 1 = "3" and 2 = "12", a target "%2 / %1" becomes "12 / 3". The
                // result is put together by hand, so a "%1" inside a value is not filled again.
                for (QRegularExpressionMatchIterator it = holder.globalMatch(result); it.hasNext();) {
                    const QRegularExpressionMatch match = it.next();
                    built += result.mid(at, match.capturedStart() - at);
                    const int number = match.captured(1).toInt();
                    // The target form asks for a number the source form does not have, so this
                    // pattern cannot give a full text and the next one is tried.
                    if (!values.contains(number)) {
                        complete = false;
                        break;
                    }
                    QString value = values.value(number);
                    // A name put in the place holder may itself be a text of the interface.
                    if (depth < 1)
                        if (std::optional<QString> inner = translate(value, from, to, depth + 1))
                            value = *inner;
                    built += value;
                    at = match.capturedEnd();
                }
                if (!complete)
                    continue;
                built += result.mid(at);
                return built;
            }
        }
        return std::nullopt;
    }

    // Matches the text against the pattern's pieces, taking the shortest value for each place holder
    // but the last.
    static bool fill(const QString &text, const Pattern &pattern, QHash<int, QString> &values)
    {
        if (!text.startsWith(pattern.pieces.first()) || !text.endsWith(pattern.pieces.last()))
            return false;
        // For "Page 3 of 12" and the pattern "Page %1 of %2", at starts at 5 and end is 12. The
        // piece " of " is found at 6, so holder 1 is "3"; at moves to 10, and holder 2 takes the
        // rest up to end, "12".
        qsizetype at = pattern.pieces.first().size();
        const qsizetype end = text.size() - pattern.pieces.last().size();
        // The first and last pieces may not share characters: "aba" starts with "ab" and ends with
        // "ba", yet does not fit "ab%1ba", as end would be 1 and at 2.
        if (end < at)
            return false;
        for (int i = 0; i < pattern.holders.size(); ++i) {
            qsizetype next = end;
            if (i + 1 < pattern.holders.size()) {
                const QString &piece = pattern.pieces[i + 1];
                // Two place holders with nothing between them cannot be told apart: the first gets
                // an empty value and the following one takes the text.
                next = piece.isEmpty() ? at : text.indexOf(piece, at);
                if (next < 0 || next > end)
                    return false;
            }
            const QString value = text.mid(at, next - at);
            // A number used twice in a form must stand for the same value in both places, or the
            // text does not fit.
            if (values.contains(pattern.holders[i]) && values.value(pattern.holders[i]) != value)
                return false;
            values.insert(pattern.holders[i], value);
            at = next + (i + 1 < pattern.holders.size() ? pattern.pieces[i + 1].size() : 0);
        }
        return true;
    }

    // One known text after a mark ("▪ …", "/ …" of a crumb, "+ …"), whole with the separators it has
    // inside: the mark stays, the text turns.
    std::optional<QString> marked(const QString &text, int from, int to) const
    {
        // Group 1 is the mark with its spaces, group 2 the text and group 3 the spaces at the end:
        // "+ Save " is cut into "+ ", "Save" and " ". The dot also matches line breaks, so a text
        // of several lines stays in one piece.
        static const QRegularExpression mark(QStringLiteral("^([\\s+*#/\\p{So}]+)(.*?)(\\s*)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = mark.match(text);
        if (!match.hasMatch() || match.capturedLength(2) == 0)
            return std::nullopt;
        std::optional<QString> inner = exact(match.captured(2), from, to);
        if (!inner)
            inner = fromPattern(match.captured(2), from, to, 1);
        if (!inner)
            return std::nullopt;
        return match.captured(1) + *inner + match.captured(3);
    }

    // Texts joined with separators ("Label: value", "+ Add", "Name *", a label before an amount "Total
    // 100.00 ₪"; not before a whole number, which may be part of a typed note "batch 40"): each part that
    // is a known text turns, what stands between them stays.
    std::optional<QString> joined(const QString &text, int from, int to) const
    {
        // A dash or slash separates only with space on both sides, so "and/or" stays whole. A
        // comma inside an amount does cut it, but unknown parts are put back with their
        // separators, so the figures come out unchanged.
        static const QRegularExpression separator(QStringLiteral(
            "(\\s*[:·•|\\n–—،,()«»\\[\\]]\\s*|\\s+[-/]\\s+|\\s+(?=[-+−]?[\\d,]*\\d\\.\\d)|^[\\s+*#\\p{So}]+|[\\s*…\\.\\p{So}]+$)"));
        QString built;
        bool changed = false;
        qsizetype at = 0;
        auto part = [&](const QString &piece) {
            if (std::optional<QString> turned = translate(piece, from, to, 1)) {
                built += *turned;
                changed = true;
            } else {
                built += piece;
            }
        };
        for (QRegularExpressionMatchIterator it = separator.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedLength() == 0)
                continue;
            part(text.mid(at, match.capturedStart() - at));
            built += match.captured();
            at = match.capturedEnd();
        }
        // No separator was found, so the only part would be the whole text, which translate() has
        // already tried.
        if (at == 0)
            return std::nullopt;
        part(text.mid(at));
        // Without a turned part the answer is nothing rather than an equal text, so the caller can
        // tell that the text is unknown.
        if (!changed)
            return std::nullopt;
        return built;
    }

    // Entries are only appended, never removed or moved, because byForm_ and patterns_ refer to
    // them by position.
    std::vector<Entry> entries_;
    // One text may belong to several entries; their positions stand in the order they were added.
    std::array<QHash<QString, QList<int>>, 3> byForm_;
    std::array<std::vector<Pattern>, 3> patterns_;
};

// Guards lookups as well as additions, since an addition may rehash or reallocate what a lookup
// reads. The mutex is not recursive: code run under it, the constructor of Catalogue included,
// must not call TextCatalogue again.
QMutex &catalogueMutex()
{
    static QMutex mutex;
    return mutex;
}

Catalogue &catalogue()
{
    // Built on first use, under the lock both callers hold, and never deleted; that first call
    // bears the cost of loading the texts.
    static Catalogue *instance = new Catalogue;
    return *instance;
}

} // namespace

void TextCatalogue::add(const QString &ar, const QString &en, const QString &tr)
{
    const QMutexLocker lock(&catalogueMutex());
    catalogue().add(ar, en, tr);
}

std::optional<QString> TextCatalogue::translate(const QString &text, AppLanguage from, AppLanguage to)
{
    const QMutexLocker lock(&catalogueMutex());
    return catalogue().translate(text, slot(from), slot(to));
}
