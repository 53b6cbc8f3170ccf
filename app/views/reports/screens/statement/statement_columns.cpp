/*
 * Turns measured text widths into the column widths of a statement table and the positions of its
 * vertical rules. Minimum widths come first; the room left over then decides whether the entry
 * column goes or spare width is shared out. Rule offsets are running sums of those same widths, so
 * they stay aligned with the columns.
 */
#include "views/reports/screens/statement/statement_columns.h"

#include "models/reports/party_statement.h"

#include <algorithm>

// Item widths are filled in for the simple table too; this check keeps them out of tableWidth().
double StatementColumns::itemsWidth() const
{
    return detailed ? itemDescription + itemUnit + itemQuantity + itemPrice + itemAmount : 0;
}

double StatementColumns::tableWidth() const
{
    return entry + date + description + note + 3 * money + itemsWidth();
}

// The last offset equals tableWidth() minus itemsWidth(), the end of the ledger columns.
QList<double> StatementColumns::ledgerRuleOffsets() const
{
    QList<double> out;
    double x = 0;
    auto add = [&](double w) {
        x += w;
        out << x;
    };
    if (entry > 0)
        add(entry);
    add(date);
    add(description);
    if (note > 0)
        add(note);
    add(money);
    add(money);
    add(money);
    return out;
}

QList<double> StatementColumns::itemRuleOffsets() const
{
    const double a = itemDescription, b = a + itemUnit, c = b + itemQuantity, d = c + itemPrice;
    return {a, b, c, d};
}

StatementColumns StatementColumns::_start(bool detailed, const StatementMetrics &m, bool hasNotes)
{
    StatementColumns c;
    c.entry = std::max(m.entry, 30.0);
    c.date = std::max(m.date, 64.0);
    c.description = 96;
    c.note = hasNotes ? 90 : 0;
    c.money = std::max(m.money, 52.0);
    c.itemDescription = 110;
    c.itemUnit = std::max(m.itemUnit, 40.0);
    c.itemQuantity = std::max(m.itemQuantity, 44.0);
    c.itemPrice = std::max(m.itemPrice, 52.0);
    c.itemAmount = std::max(m.itemAmount, 52.0);
    c.detailed = detailed;
    return c;
}

StatementColumns StatementColumns::resolve(bool detailed, const StatementMetrics &m, bool hasNotes, double available)
{
    StatementColumns c = _start(detailed, m, hasNotes);
    double surplus = available - c.tableWidth();
    // With 330 available and a simple minimum of 346, dropping the 30 wide entry column leaves 14
    // to share. With 300 even that would not fit, so the entry stays and the result is wider than
    // available.
    if (surplus < 0 && surplus + c.entry >= 0) {
        surplus += c.entry;
        c.entry = 0;
    }
    if (surplus <= 0)
        return c;
    // A hidden column weighs nothing, otherwise it would grow back from zero.
    const double wEntry = c.entry > 0 ? m.entry : 0;
    const double wNote = c.note > 0 ? m.note : 0;
    double sum = wEntry + m.date + m.description + wNote + 3 * m.money;
    if (detailed)
        sum += m.itemDescription + m.itemUnit + m.itemQuantity + m.itemPrice + m.itemAmount;
    // Without any natural width there is no ratio to share by, and the division below would be by
    // zero.
    if (sum <= 0) {
        c.description += surplus;
        return c;
    }
    const double k = surplus / sum;
    c.entry += wEntry * k;
    c.date += m.date * k;
    c.description += m.description * k;
    c.note += wNote * k;
    c.money += m.money * k;
    if (detailed) {
        c.itemDescription += m.itemDescription * k;
        c.itemUnit += m.itemUnit * k;
        c.itemQuantity += m.itemQuantity * k;
        c.itemPrice += m.itemPrice * k;
        c.itemAmount += m.itemAmount * k;
    }
    return c;
}

double StatementGeometry::blockHeight(const PartyStatementRow &row)
{
    return row.hasItems() ? line + itemLine * double(row.items.size()) + subtotal : line;
}
