#include "models/reports/sales_journal_entry.h"

#include <QHash>

#include <vector>

std::optional<double> SalesJournalEntry::returnedValue() const
{
    if (row.isReturn)
        return std::nullopt;
    return line ? line->returnedValue : returnedTotal;
}

QList<SalesJournalEntry> SalesJournalEntry::build(const QList<SalesMovementRowModel> &rows,
                                                  const QList<SalesMovementLineModel> &lines)
{
    // Each order's first line, and after each line the next of its order: the lines of an order in
    // line order without a list made per order (a report holds a hundred thousand of them).
    QHash<QString, qsizetype> first;
    first.reserve(lines.size());
    std::vector<qsizetype> next(size_t(lines.size()), -1);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const auto found = first.find(lines.at(i).orderId);
        if (found == first.end()) {
            first.insert(lines.at(i).orderId, i);
        } else {
            next[size_t(i)] = *found;
            *found = i;
        }
    }
    QList<SalesJournalEntry> journal;
    journal.reserve(rows.size() + lines.size());
    for (const SalesMovementRowModel &r : rows) {
        double returned = 0.0;
        int count = 0;
        for (qsizetype i = first.value(r.invoiceNumber, -1); i >= 0; i = next[size_t(i)]) {
            const SalesMovementLineModel &l = lines.at(i);
            journal.append(SalesJournalEntry{r, l, 0, 0});
            returned += l.returnedValue;
            ++count;
        }
        journal.append(SalesJournalEntry{r, std::nullopt, count, returned});
    }
    return journal;
}
