/*
 * Builds lookup options from rows and derives their labels, taking the English and Arabic names
 * out of a map written as text. The text is searched with patterns, not parsed, so a malformed map
 * still gives a label.
 */
#include "models/products/product_lookup_option.h"

#include <QRegularExpression>

ProductLookupOption ProductLookupOption::fromMap(const QVariantMap &row)
{
    const QVariant id = row.value(QStringLiteral("id"));
    const QVariant name = row.value(QStringLiteral("name"));
    return ProductLookupOption(id.isNull() ? QString() : id.toString(), name.isNull() ? QString() : name.toString());
}

const QString &ProductLookupOption::displayLabel() const
{
    // The label is not computed again, so the name must be final before the first call.
    if (!displayLabel_)
        displayLabel_ = _computeDisplayLabel(name);
    return *displayLabel_;
}

QString ProductLookupOption::_computeDisplayLabel(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')))
        return trimmed;
    const std::optional<QString> en = _matchFor(trimmed, QStringLiteral("en"));
    const std::optional<QString> ar = _matchFor(trimmed, QStringLiteral("ar"));
    // {'en': 'Tablet', 'ar': 'قرص'} gives Tablet(قرص); two equal names are shown once.
    if (en && ar && *en != *ar)
        return *en + QLatin1Char('(') + *ar + QLatin1Char(')');
    if (en)
        return *en;
    if (ar)
        return *ar;
    return trimmed;
}

std::optional<QString> ProductLookupOption::_matchFor(const QString &text, const QString &key)
{
    const QString escaped = QRegularExpression::escape(key);
    for (const QChar quote : {QLatin1Char('\''), QLatin1Char('"')}) {
        const QString q = QRegularExpression::escape(QString(quote));
        // Key and value must use the same quote character, and the value ends at the next one, so
        // only the other kind may stand inside it.
        const QRegularExpression pattern(q + escaped + q + QStringLiteral("\\s*:\\s*") + q + QStringLiteral("([^") + q
                                         + QStringLiteral("]*)") + q);
        const QRegularExpressionMatch match = pattern.match(text);
        if (match.hasMatch()) {
            const QString value = match.captured(1).trimmed();
            if (!value.isEmpty())
                return value;
        }
    }
    return std::nullopt;
}
