#include "models/reports/sales_journal_entry.h"

#include <QHash>

std::optional<double> SalesJournalEntry::returnedValue() const
{
    if (row.isReturn)
        return std::nullopt;
    return line ? line->returnedValue : returnedTotal;
}

QList<SalesJournalEntry> SalesJournalEntry::build(const QList<SalesMovementRowModel> &rows,
                                                  const QList<SalesMovementLineModel> &lines)
{
    QHash<QString, QList<const SalesMovementLineModel *>> byOrder;
    for (const SalesMovementLineModel &l : lines)
        byOrder[l.orderId].append(&l);
    QList<SalesJournalEntry> journal;
    journal.reserve(rows.size() + lines.size());
    for (const SalesMovementRowModel &r : rows) {
        const QList<const SalesMovementLineModel *> group = byOrder.value(r.invoiceNumber);
        double returned = 0.0;
        for (const SalesMovementLineModel *l : group) {
            journal.append(SalesJournalEntry{r, *l, 0, 0});
            returned += l->returnedValue;
        }
        journal.append(SalesJournalEntry{r, std::nullopt, int(group.size()), returned});
    }
    return journal;
}
