#pragma once

#include "core/error/result.h"
#include "services/pdf_page_layout.h"
#include "services/report_export_service.h"

#include <QByteArray>
#include <QList>
#include <QVector>

// One group of the ledger as printed: a run of ledger rows, or one row with its invoice.
struct StatementPdfGroup {
    QList<StatementPdfRow> rows;
    bool isInvoice = false;
};

// The column widths of the statement document in points. Logical order: number, date,
// description, note (with notes), debit, credit, balance, then in detailed mode the item name,
// unit, quantity, price and amount. A right-to-left document uses them reversed.
class StatementPdfColumns {
public:
    StatementPdfColumns() = delete;
    static QVector<double> logical(bool detailed, bool notes);
    static QVector<double> bodyWidths(bool detailed, bool rtl, bool notes);
    // As the body, with the five item columns as one.
    static QVector<double> headerBandWidths(bool detailed, bool rtl, bool notes);
    // The characters a text column of that logical width holds.
    static int charLimit(double width);
};

// Lays out one party statement as a PDF document: the pharmacy header and the column titles on
// every page, the account boxes on the first, the ledger in joined tables of at most 40 rows, in
// detailed mode one table per invoice, the totals band, the closing line and the page footer.
// Works on plain values only (it runs in the background worker).
class StatementPdfBuilder {
public:
    StatementPdfBuilder() = delete;
    static constexpr int rowsPerTable = 40;

    static Result<QByteArray> build(const StatementPdfJob &job);
    static Result<PdfPageLayout> buildDocument(const StatementPdfJob &job);

    static QList<StatementPdfGroup> groupRows(const StatementPdfPayload &payload);
    // The text cut to maxChars: its first maxChars − 1 units and "…", never inside a surrogate pair.
    static QString cut(const QString &text, int maxChars);
    template <typename T>
    static QVector<T> toPhysical(QVector<T> list, bool rtl)
    {
        if (rtl)
            std::reverse(list.begin(), list.end());
        return list;
    }
};
