#pragma once

#include "core/helper/transaction_description_helper.h"
#include "core/session/session_context.h"
#include "core/utils/row_values.h"
#include "services/reports/report_rows.h"
#include "services/reports/statement_notes.h"

#include <syncdb/connection.h>

#include <QCoroFuture>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtConcurrent>

#include <functional>
#include <optional>

// The one pass over a party's ledger that the customer, supplier and employee statements share, and
// the reads around it (batched invoice lines, notes).

// Whose ledger is walked: decides each row's value, column and sign. The employee's rows name their
// ledger in the column "source" ("customer" or "supplier").
enum class StatementLedger { customer, supplier, employee };

struct StatementEffect {
    double debit = 0;
    double credit = 0;
    double change = 0; // of the running balance
};

// The effect of one ledger row; `type` is lower-cased, amount and discount 0 when absent.
StatementEffect statementEffect(StatementLedger ledger, const QString &source, const QString &type, double amount,
                                double discount);

// From local midnight of the first day up to, not including, local midnight after the last day;
// a side without a day is open.
struct StatementPeriod {
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    static StatementPeriod of(std::optional<QDate> from, std::optional<QDate> to);
};

// One listed ledger row.
struct StatementLine {
    QString createdKey;
    double credit = 0;
    std::optional<QDateTime> date;
    double debit = 0;
    QString description; // as stored
    bool isVisa = false;
    double running = 0;
    // The document behind the line: for a customer the first id in the description, for a supplier
    // the purchase invoice found in detailed mode.
    std::optional<QString> orderId;
};

struct StatementWalk {
    double openingBalance = 0;
    QList<StatementLine> lines;
    double totalDebit = 0;
    double totalCredit = 0;
    double closingBalance = 0;
};

// A ledger row as the walk takes it: where its time falls against the period and what it changes;
// a listed row carries its line, without its running balance.
struct StatementStep {
    enum class Place { opening, listed, later };
    Place place = Place::later;
    StatementEffect effect;
    StatementLine line;
};

// The steps of a grid's rows (the columns of walkStatement), in the grid's order.
QList<StatementStep> statementSteps(const syncdb::RowGrid &rows, StatementLedger ledger, const StatementPeriod &period);
// The pass over the steps of a ledger oldest first: the balances, the totals and the listed lines
// with their running balances.
StatementWalk walkSteps(QList<StatementStep> steps);

// Rows oldest first with the columns amount, discount, transaction_type, description, is_visa,
// created_at and created_key (source for the employee). Before the start (or unparsable, with a
// start) a row only moves the opening balance; at or after the end it changes nothing.
StatementWalk walkStatement(const syncdb::RowGrid &rows, StatementLedger ledger, const StatementPeriod &period);
// The same walk on a worker thread, so that a long ledger does not stall the screen; the rows are
// freed there too.
QCoro::Task<StatementWalk> walkStatementInWorker(syncdb::RowGrid rows, StatementLedger ledger, StatementPeriod period);

// The first id (8-4-4-4-12 hexadecimal digits, either case) in a text.
std::optional<QString> firstRecordId(const QString &text);

// The ids in first-seen order, without repeats and blanks.
QStringList distinctIds(const QList<std::optional<QString>> &ids);
// Invoice lines are read in batches of this many ids, one query each.
inline constexpr int kStatementItemBatch = 400;
QList<QStringList> statementItemBatches(const QStringList &ids);

// The rows of the SQL that `statementFor(placeholders)` gives for each batch, with the parameters
// `leading` then the batch's ids, in arrival order.
QCoro::Task<syncdb::Rows> statementItemRows(QStringList ids, std::function<QString(const QString &marks)> statementFor,
                                            QVariantList leading);

// The ledger columns that the walk reads (all but the created key), from a ledger table without alias;
// the creation time as `createdAt` gives it (a missing one blank; the walk reads a null as blank).
QString statementLedgerColumns(const QString &createdAt = QStringLiteral("COALESCE(created_at, '')"));

// Throws "PowerSync not initialized. Call PowerSyncManager.initialize() first." when the database is
// not open.
QCoro::Task<syncdb::Rows> statementQuery(QString sql, QVariantList params);
// The same read as one grid of cells, for the ledger reads of many rows.
QCoro::Task<syncdb::RowGrid> statementGrid(QString sql, QVariantList params);

// A line's invoice lines out of the lines read per document id; none without a document.
template <typename Item>
auto itemsOfLine(const QHash<QString, QList<Item>> &items)
{
    return [&items](const StatementLine &line) { return line.orderId ? items.value(*line.orderId) : QList<Item>(); };
}

// The invoice lines of each document, grouped by the text of `idColumn` in arrival order.
template <typename Item>
QHash<QString, QList<Item>> statementItemsOf(const syncdb::Rows &rows, const QString &idColumn)
{
    QHash<QString, QList<Item>> items;
    for (const syncdb::Row &row : rows)
        items[RowValues::toText(row.value(idColumn))].append(Item::fromMap(row));
    return items;
}

// The invoice lines of the documents of the selected pharmacy, read in batches by
// `statementFor(marks)` with the parameters (pharmacy, ids…) and grouped by `idColumn`; none
// without ids or without a pharmacy.
template <typename Item>
QCoro::Task<QHash<QString, QList<Item>>> statementInvoiceItems(QStringList ids, QString (*statementFor)(const QString &marks),
                                                               QString idColumn)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (ids.isEmpty() || !organizationId)
        co_return QHash<QString, QList<Item>>();
    const QVariantList leading{*organizationId};
    const std::function<QString(const QString &)> statement = statementFor;
    syncdb::Rows rows = co_await statementItemRows(ids, statement, leading);
    // The rows move to the worker, where they are freed with it rather than on this thread.
    auto group = [rows = std::move(rows), idColumn]() { return statementItemsOf<Item>(rows, idColumn); };
    QFuture<QHash<QString, QList<Item>>> grouping = QtConcurrent::run(std::move(group));
    co_return co_await grouping;
}

// The walk's balances and totals into a statement record.
template <typename Data>
void takeStatementFigures(Data &data, const StatementWalk &walk)
{
    data.openingBalance = walk.openingBalance;
    data.totalDebit = walk.totalDebit;
    data.totalCredit = walk.totalCredit;
    data.closingBalance = walk.closingBalance;
}

// The listed lines as statement rows of the record: date, cleaned description, columns, running
// balance, card flag, the note and the line's items.
template <typename Row, typename NoteOf, typename ItemsOf>
QList<Row> statementRowsOf(const StatementWalk &walk, NoteOf noteOf, ItemsOf itemsOf)
{
    QList<Row> rows;
    rows.reserve(walk.lines.size());
    for (const StatementLine &line : walk.lines) {
        Row row;
        row.date = line.date;
        row.description = TransactionDescriptionHelper::clean(line.description);
        row.debit = line.debit;
        row.credit = line.credit;
        row.running = line.running;
        row.isVisa = line.isVisa;
        row.note = noteOf(line);
        row.items = itemsOf(line);
        rows.append(std::move(row));
    }
    return rows;
}

// The record rows of a customer or supplier statement: the notes of the party's documents in the
// notes window of the period, read by `notesSql` with (party, pharmacy, lower, upper) twice; each
// line's note (by its order when `notesByOrder`, else by its created key) and its items. The rows
// are built on a worker thread.
template <typename Row, typename Item>
QCoro::Task<QList<Row>> statementRecordRows(StatementWalk walk, QHash<QString, QList<Item>> items, QString notesSql,
                                            QString partyId, QString organizationId, StatementPeriod period, bool notesByOrder)
{
    const QString lower = StatementNotes::fromBound(period.start);
    const QString upper = StatementNotes::toBound(period.end);
    const QVariantList params{partyId, organizationId, lower, upper, partyId, organizationId, lower, upper};
    const syncdb::Rows noteRows = co_await statementQuery(notesSql, params);
    auto build = [walk = std::move(walk), items = std::move(items), noteRows, notesByOrder]() {
        const StatementNotes notes = StatementNotes::fromRows(noteRows);
        const auto noteOf = [&notes, notesByOrder](const StatementLine &line) {
            return notes.noteFor(line.createdKey, notesByOrder ? line.orderId : std::nullopt);
        };
        return statementRowsOf<Row>(walk, noteOf, itemsOfLine(items));
    };
    QFuture<QList<Row>> building = QtConcurrent::run(std::move(build));
    co_return co_await building;
}
