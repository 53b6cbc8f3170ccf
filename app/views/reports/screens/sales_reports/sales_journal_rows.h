#pragma once

#include "core/localization/app_language.h"
#include "core/widgets/desktop_table_metrics.h"
#include "models/reports/sales_journal_entry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The sales movement journal as rows: its columns, each entry's cells, the desktop table's rows and
// the export's, in the language's texts.

using SalesMoneyFormat = std::function<QString(double)>;
using SalesPaymentMethodFormat = std::function<QString(const QString &)>;

// The journal columns in the language's texts: 14 with the cost column, 13 without.
QStringList salesJournalColumns(AppLanguage language, bool showCost);
// The entry's cell texts in column order.
QStringList salesJournalCells(const SalesJournalEntry &entry, AppLanguage language, const SalesMoneyFormat &money,
                              const SalesPaymentMethodFormat &paymentMethod, bool showCost);
// "Total invoice · 3", or "Return total · 3" for a return.
QString salesJournalTotalLabel(AppLanguage language, int count, bool isReturn);
// The rows of the desktop table: the invoice number cut with the whole as tooltip, return rows
// tinted on their first cell; one row of "-" for an empty journal.
TableRows salesJournalTableData(AppLanguage language, const QList<SalesJournalEntry> &journal, const SalesMoneyFormat &money,
                                const SalesPaymentMethodFormat &paymentMethod, bool showCost);
// The same rows made as the table draws them: a journal of hundreds of thousands of entries costs
// only the rows on screen.
TableRowSource salesJournalTableSource(AppLanguage language, QList<SalesJournalEntry> journal, SalesMoneyFormat money,
                                       SalesPaymentMethodFormat paymentMethod, bool showCost);

struct SalesJournalInvoice {
    QList<SalesJournalEntry> items;
    SalesJournalEntry total;
};
// The invoices of the journal: the line entries before each summary, with that summary.
QList<SalesJournalInvoice> salesJournalInvoices(const QList<SalesJournalEntry> &journal);

struct SalesJournalExportData {
    QStringList headers;
    QList<QStringList> rows;
    QList<bool> emphasized; // invoice summaries
    QList<bool> tinted;     // return invoices
};
// The journal cut to the chosen columns (all when none is chosen), the invoice number whole.
SalesJournalExportData salesJournalExport(AppLanguage language, const QList<SalesJournalEntry> &journal,
                                          const SalesMoneyFormat &money, const SalesPaymentMethodFormat &paymentMethod,
                                          const QStringList &selectedColumns, bool showCost);

// The time in the pattern with Western digits whatever the locale; "-" without a valid time.
QString salesJournalTimeText(const std::optional<QDateTime> &at, const QString &pattern);
// The text, or "-" when it is empty.
QString salesJournalOrDash(const QString &text);
