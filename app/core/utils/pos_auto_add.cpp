/*
 * Finds the cart row of a scanned product and computes its next box count; findRow reads each
 * row's hidden id through _cell, and incrementBox formats its result through formatQty.
 */
#include "core/utils/pos_auto_add.h"

#include "core/localization/app_language.h"
#include "core/utils/business_math.h"

#include <cmath>

std::optional<QString> PosAutoAdd::_cell(const QVariantList &row, const QString &label)
{
    for (const QVariant &cell : row) {
        const QVariantMap map = cell.toMap();
        if (map.value(QStringLiteral("label")).toString() == label) {
            const QVariant value = map.value(QStringLiteral("value"));
            // The first cell with the label decides; if it has no value, later cells are not
            // tried.
            if (!value.isValid() || value.isNull())
                return std::nullopt;
            return value.toString();
        }
    }
    return std::nullopt;
}

int PosAutoAdd::findRow(const QList<QVariantList> &rows, const std::optional<QString> &orgProductId)
{
    const QString id = orgProductId.value_or(QString()).trimmed();
    // A blank id must not match a row whose own id cell is blank.
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < rows.size(); ++i) {
        const std::optional<QString> value = _cell(rows[i], productIdLabel);
        if (value && value->trimmed() == id)
            return i;
    }
    return -1;
}

QString PosAutoAdd::formatQty(double value)
{
    // Below 9.0e15 whole doubles are exact and fit qint64; larger ones are printed with two
    // decimals, and non-finite ones as 0.00.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(std::isfinite(value) ? value : 0.0, 'f', 2);
}

QString PosAutoAdd::incrementBox(const std::optional<QString> &boxCount)
{
    return formatQty(parseFlexibleDouble(boxCount.value_or(QString())) + 1);
}

QString PosAutoAdd::boxCountLabel()
{
    return tx(u"عدد العلب", u"Number of Boxes", u"Kutu Sayısı");
}
