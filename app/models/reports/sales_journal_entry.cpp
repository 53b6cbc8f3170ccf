#include "models/reports/sales_journal_entry.h"

#include <QHash>
#include <QtConcurrent>

#include <algorithm>
#include <utility>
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
    // Where each row's entries begin: its lines, then its summary.
    std::vector<qsizetype> begins(size_t(rows.size()) + 1, 0);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        qsizetype count = 1;
        for (qsizetype i = first.value(rows.at(r).invoiceNumber, -1); i >= 0; i = next[size_t(i)])
            ++count;
        begins[size_t(r) + 1] = begins[size_t(r)] + count;
    }
    QList<SalesJournalEntry> journal(begins.back());
    SalesJournalEntry *out = journal.data();
    const auto fill = [&](std::pair<qsizetype, qsizetype> span) {
        for (qsizetype r = span.first; r < span.second; ++r) {
            const SalesMovementRowModel &row = rows.at(r);
            SalesJournalEntry *entry = out + begins[size_t(r)];
            double returned = 0.0;
            int count = 0;
            for (qsizetype i = first.value(row.invoiceNumber, -1); i >= 0; i = next[size_t(i)]) {
                const SalesMovementLineModel &l = lines.at(i);
                *entry++ = SalesJournalEntry{row, l, 0, 0};
                returned += l.returnedValue;
                ++count;
            }
            *entry = SalesJournalEntry{row, std::nullopt, count, returned};
        }
    };
    // A hundred thousand invoices' entries are written by several threads, each its own rows' slots.
    constexpr qsizetype kRowsPerPart = 8192;
    std::vector<std::pair<qsizetype, qsizetype>> parts;
    for (qsizetype r = 0; r < rows.size(); r += kRowsPerPart)
        parts.emplace_back(r, std::min(rows.size(), r + kRowsPerPart));
    if (parts.size() > 1)
        QtConcurrent::blockingMap(parts, fill);
    else
        for (const auto &part : parts)
            fill(part);
    return journal;
}
