/*
 * Turns shortage items into a numbered text message or a table of text cells. Both keep the order
 * of the given list, number from 1 and show a dash for a missing product name. Wording comes from
 * the caller, through the labels, the title and the countLine callback, while reachedLimit decides
 * what the table's order-limit column says.
 */
#include "services/shortages_export/shortages_export.h"

#include "core/utils/quantity_formatter.h"

namespace {

// Does not trim, so a text of blanks is kept as it is.
QString orDash(const std::optional<QString> &text) { return text && !text->isEmpty() ? *text : QStringLiteral("-"); }

} // namespace

// An unknown limit or unknown stock gives false. Stock equal to the limit counts as reached: 10 on
// hand with a limit of 10 is true, 11 is false.
bool ShortagesExport::reachedLimit(const ShortageItemModel &item)
{
    return item.reorderLimit && *item.reorderLimit > 0 && item.currentQuantity && *item.currentQuantity <= *item.reorderLimit;
}

QString ShortagesExport::buildShareMessage(const std::function<QString(int)> &countLine, const QString &dateText,
                                           const QList<ShortageItemModel> &items,
                                           const std::optional<QString> &pharmacyName, const QString &title)
{
    QString out = QLatin1Char('*') + title + QStringLiteral("*\n");
    if (pharmacyName && !pharmacyName->trimmed().isEmpty())
        out += pharmacyName->trimmed() + QLatin1Char('\n');
    if (!dateText.trimmed().isEmpty())
        out += dateText.trimmed() + QLatin1Char('\n');
    out += QLatin1Char('\n');
    int n = 0;
    for (const ShortageItemModel &item : items) {
        out += QString::number(++n) + QStringLiteral(". ");
        out += item.productName.isEmpty() ? QStringLiteral("-") : item.productName;
        // Quantity and note are optional parts of the line, left out entirely when absent, whereas
        // the table fills their cells with a dash.
        if (item.quantity)
            out += QStringLiteral(" × ") + formatQty(*item.quantity);
        if (item.note && !item.note->trimmed().isEmpty())
            out += QStringLiteral(" (") + item.note->trimmed() + QLatin1Char(')');
        out += QLatin1Char('\n');
    }
    out += QLatin1Char('\n');
    // Calling an empty std::function would throw, so a missing callback leaves the last line
    // blank.
    out += countLine ? countLine(int(items.size())) : QString();
    return out;
}

ShortagesExportTable ShortagesExport::buildTable(const QList<ShortageItemModel> &items, const ShortagesExportLabels &labels)
{
    ShortagesExportTable table;
    table.headers = {labels.number, labels.itemName, labels.quantity, labels.barcode, labels.note,
                     labels.addedBy, labels.date, labels.orderLimit, labels.purchaseOrders};
    int n = 0;
    for (const ShortageItemModel &item : items) {
        const QString date = item.createdAt && item.createdAt->isValid() ? item.createdAt->toString(QStringLiteral("dd/MM/yyyy"))
                                                                         : QStringLiteral("-");
        // The cells must follow the order of the headers above, nine in each. The tenth label,
        // reachedOrderLimit, is not a header but the cell text for an item at its limit.
        table.rows.append({QString::number(++n), item.productName.isEmpty() ? QStringLiteral("-") : item.productName,
                           item.quantity ? formatQty(*item.quantity) : QStringLiteral("-"), orDash(item.barCode),
                           orDash(item.note), orDash(item.creatorName), date,
                           reachedLimit(item) ? labels.reachedOrderLimit : QStringLiteral("-"),
                           QString::number(item.purchaseOrderCount)});
    }
    return table;
}
