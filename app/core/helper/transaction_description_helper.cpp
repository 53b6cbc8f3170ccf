#include "core/helper/transaction_description_helper.h"

#include "core/localization/app_language.h"

#include <QRegularExpression>

#include <optional>

namespace {

constexpr qsizetype kRecordIdLength = 36;

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Whether 8-4-4-4-12 hexadecimal digits begin at `at`.
bool recordIdAt(QStringView text, qsizetype at)
{
    if (text.size() - at < kRecordIdLength)
        return false;
    for (qsizetype k = 0; k < kRecordIdLength; ++k) {
        const QChar c = text[at + k];
        if (k == 8 || k == 13 || k == 18 || k == 23 ? c != QLatin1Char('-') : !isHexDigit(c))
            return false;
    }
    return true;
}

bool isAsciiBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

// Runs of two or more blanks become one space, as replacing "\\s{2,}" by " " does. The pattern is
// run only for a text with a blank outside ASCII, whose class the pattern decides.
void collapseBlanks(QString &text)
{
    bool run = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSpace() && !isAsciiBlank(c)) {
            static const QRegularExpression blanks(QStringLiteral("\\s{2,}"));
            text.replace(blanks, QStringLiteral(" "));
            return;
        }
        run = run || (i > 0 && isAsciiBlank(c) && isAsciiBlank(text[i - 1]));
    }
    if (!run)
        return;
    qsizetype out = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (isAsciiBlank(text[i]) && i + 1 < text.size() && isAsciiBlank(text[i + 1])) {
            while (i < text.size() && isAsciiBlank(text[i]))
                ++i;
            text[out++] = QLatin1Char(' ');
        } else {
            text[out++] = text[i++];
        }
    }
    text.truncate(out);
}

// Whether the text's last character may end a dangling reference ("#", "رقم", "no.", or the
// separators before one); when it cannot, the pattern below matches nothing but the end.
bool mayEndInReference(const QString &text)
{
    if (text.isEmpty())
        return false;
    const char16_t last = text.back().unicode();
    return last == u'-' || last == u':' || last == u'#' || last == u'.' || last == u'o' || last == u'O' || last == u'م'
           || text.back().isSpace();
}

const QRegularExpression &_danglingRef()
{
    static const QRegularExpression re(QStringLiteral(u"[\\s\\-:#]*(?:رقم|no\\.?|#)?[\\s\\-:#]*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &_payment()
{
    static const QRegularExpression re(
        QStringLiteral(u"^(?:دفع|to push|itmek)\\s+(cash|bank|check|cheque)\\s*-\\s*(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

struct KnownPrefix {
    const char16_t *stored[4];
    const char16_t *en;
    const char16_t *ar;
    const char16_t *tr;
};

const KnownPrefix kPrefixes[] = {
    {{u"مردود دفع", u"Payment Refund", u"Payment Return", u"Ödeme İadesi"}, u"Payment Refund", u"مردود دفع", u"Ödeme İadesi"},
    {{u"استرداد مردود", u"Return refund", u"Geri ödeme", nullptr}, u"Return refund", u"استرداد مردود", u"Geri ödeme"},
    {{u"مردود بيع", u"Sales Return", u"Satış İadesi", nullptr}, u"Sales Return", u"مردود بيع", u"Satış İadesi"},
    {{u"فاتورة بيع", u"Bill of sale", u"Satış faturası", nullptr}, u"Bill of sale", u"فاتورة بيع", u"Satış faturası"},
    {{u"دفع فاتورة", u"Pay a bill", u"Fatura öde", nullptr}, u"Pay a bill", u"دفع فاتورة", u"Fatura öde"},
};

// The text tx() would pick, without a copy.
QStringView txView(QStringView ar, QStringView en, QStringView tr)
{
    const AppLanguage language = activeLanguage();
    return language == AppLanguage::Turkish ? tr : language == AppLanguage::English ? en : ar;
}

} // namespace

qsizetype TransactionDescriptionHelper::findRecordId(QStringView text)
{
    // A record id holds hyphens: a text without one is not searched further.
    if (!text.contains(QLatin1Char('-')))
        return -1;
    for (qsizetype at = 0; at + kRecordIdLength <= text.size(); ++at) {
        if (recordIdAt(text, at))
            return at;
    }
    return -1;
}

QString TransactionDescriptionHelper::clean(const QString &description)
{
    const qsizetype first = findRecordId(description);
    if (first < 0)
        return description;
    // Each record id, left to right, becomes one blank.
    QString text;
    text.reserve(description.size());
    text.append(QStringView(description).first(first));
    for (qsizetype i = first; i < description.size();) {
        if (recordIdAt(description, i)) {
            text.append(QLatin1Char(' '));
            i += kRecordIdLength;
        } else {
            text.append(description[i]);
            ++i;
        }
    }
    collapseBlanks(text);
    text = std::move(text).trimmed();
    if (mayEndInReference(text)) {
        const QRegularExpressionMatch dangling = _danglingRef().match(text);
        if (dangling.hasMatch())
            text.remove(dangling.capturedStart(), dangling.capturedLength());
        text = std::move(text).trimmed();
    }
    return text.isEmpty() ? description.trimmed() : text;
}

QString TransactionDescriptionHelper::localize(const QString &description)
{
    if (description.isEmpty())
        return description;
    // A movement carried in with the pharmacy's opening position holds a bracketed note with the
    // opening word before its own description ("[رصيد افتتاحي] فاتورة بيع"): the note tells the
    // balance sheet what it is, the reader is shown the movement by its own words.
    if (description.startsWith(QLatin1Char('['))) {
        const qsizetype close = description.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QStringView note = QStringView(description).mid(1, close - 1).trimmed();
            const QString rest = description.mid(close + 1).trimmed();
            for (const char16_t *stored : {u"رصيد افتتاحي", u"Opening credit", u"Açılış kredisi"}) {
                if (note.compare(QStringView(stored), Qt::CaseInsensitive) == 0)
                    return rest.isEmpty() ? tx(u"رصيد افتتاحي", u"Opening credit", u"Açılış kredisi") : localize(rest);
            }
        }
    }
    // The payment form holds a hyphen; most descriptions do not, and skip the pattern.
    const QRegularExpressionMatch payment =
        description.contains(QLatin1Char('-')) ? _payment().match(description) : QRegularExpressionMatch();
    if (payment.hasMatch()) {
        const QString method = payment.captured(1).toLower();
        QStringView word;
        if (method == QLatin1String("cash"))
            word = txView(u"كاش", u"cash", u"peşin");
        else if (method == QLatin1String("bank"))
            word = txView(u"بنكي", u"Bank", u"Banka");
        else
            word = txView(u"شيك", u"Check", u"Çek");
        const QStringView rest = payment.capturedView(2).trimmed();
        const QStringView title = txView(u"الدفع", u"Payment", u"Ödeme");
        QString text;
        text.reserve(title.size() + word.size() + rest.size() + 6);
        text.append(title).append(u" - ").append(word);
        if (!rest.isEmpty())
            text.append(u" - ").append(rest);
        return text;
    }
    for (const KnownPrefix &prefix : kPrefixes) {
        for (const char16_t *stored : prefix.stored) {
            if (!stored)
                continue;
            const QStringView p(stored);
            if (description.size() >= p.size()
                && QStringView(description).left(p.size()).compare(p, Qt::CaseInsensitive) == 0) {
                const QStringView shown = txView(prefix.ar, prefix.en, prefix.tr);
                QString text;
                text.reserve(shown.size() + description.size() - p.size());
                text.append(shown).append(QStringView(description).mid(p.size()));
                return text;
            }
        }
    }
    QString text = description;
    std::optional<QString> opening;
    for (const char16_t *stored : {u"رصيد افتتاحي", u"Opening credit", u"Açılış kredisi"}) {
        const QStringView word(stored);
        if (!text.contains(word))
            continue;
        if (!opening)
            opening = tx(u"رصيد افتتاحي", u"Opening credit", u"Açılış kredisi");
        text.replace(word.toString(), *opening);
    }
    return text;
}
