#include "core/helper/transaction_description_helper.h"

#include "core/localization/app_language.h"

#include <QRegularExpression>

#include <optional>

namespace {

const QRegularExpression &_uuid()
{
    static const QRegularExpression re(QStringLiteral(
        "[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    return re;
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

QString TransactionDescriptionHelper::clean(const QString &description)
{
    // A record id has four hyphens: a text without one is left alone without running the pattern.
    if (description.isEmpty() || !description.contains(QLatin1Char('-')) || !_uuid().match(description).hasMatch())
        return description;
    QString text = description;
    text.replace(_uuid(), QStringLiteral(" "));
    static const QRegularExpression blanks(QStringLiteral("\\s{2,}"));
    text.replace(blanks, QStringLiteral(" "));
    text = text.trimmed();
    const QRegularExpressionMatch dangling = _danglingRef().match(text);
    if (dangling.hasMatch())
        text.remove(dangling.capturedStart(), dangling.capturedLength());
    text = text.trimmed();
    return text.isEmpty() ? description.trimmed() : text;
}

QString TransactionDescriptionHelper::localize(const QString &description)
{
    if (description.isEmpty())
        return description;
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
