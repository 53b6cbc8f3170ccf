#include "core/helper/transaction_description_helper.h"

#include "core/localization/app_language.h"

#include <QRegularExpression>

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

} // namespace

QString TransactionDescriptionHelper::clean(const QString &description)
{
    if (description.isEmpty() || !_uuid().match(description).hasMatch())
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
    const QRegularExpressionMatch payment = _payment().match(description);
    if (payment.hasMatch()) {
        const QString method = payment.captured(1).toLower();
        QString word;
        if (method == QLatin1String("cash"))
            word = tx(u"كاش", u"cash", u"peşin");
        else if (method == QLatin1String("bank"))
            word = tx(u"بنكي", u"Bank", u"Banka");
        else
            word = tx(u"شيك", u"Check", u"Çek");
        const QString rest = payment.captured(2).trimmed();
        QString text = tx(u"الدفع", u"Payment", u"Ödeme") + QStringLiteral(" - ") + word;
        if (!rest.isEmpty())
            text += QStringLiteral(" - ") + rest;
        return text;
    }
    for (const KnownPrefix &prefix : kPrefixes) {
        for (const char16_t *stored : prefix.stored) {
            if (!stored)
                continue;
            const QString p = QString::fromUtf16(stored);
            if (description.size() >= p.size()
                && QStringView(description).left(p.size()).compare(p, Qt::CaseInsensitive) == 0)
                return tx(prefix.ar, prefix.en, prefix.tr) + description.mid(p.size());
        }
    }
    QString text = description;
    const QString opening = tx(u"رصيد افتتاحي", u"Opening credit", u"Açılış kredisi");
    for (const char16_t *stored : {u"رصيد افتتاحي", u"Opening credit", u"Açılış kredisi"})
        text.replace(QString::fromUtf16(stored), opening);
    return text;
}
