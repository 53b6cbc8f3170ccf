/*
 * Fills in the page text and the opening row of a statement PDF from strings the payload already
 * holds.
 */
#include "models/reports/statement_pdf_payload.h"

QString StatementPdfLabels::pageText(int current, int total) const
{
    // Works on a copy, so the label keeps its placeholders for the next page.
    QString text = page;
    text.replace(QStringLiteral("{current}"), QString::number(current));
    text.replace(QStringLiteral("{total}"), QString::number(total));
    return text;
}

StatementPdfRow StatementPdfPayload::openingRow() const
{
    StatementPdfRow row;
    row.description = labels.opening;
    row.balance = openingBalance;
    return row;
}
