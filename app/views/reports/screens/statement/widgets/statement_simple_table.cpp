/*
 * Paints the plain statement body, one ledger line per item, while the base frame handles
 * scrolling, header and totals.
 */
#include "views/reports/screens/statement/widgets/statement_simple_table.h"

#include "models/reports/party_statement.h"

#include <QPainter>

StatementSimpleTable::StatementSimpleTable(std::shared_ptr<const PartyStatement> statement, QString openingLabel,
                                           QWidget *parent)
    : StatementTableFrame(false, std::move(statement), std::move(openingLabel), parent)
{
    setObjectName(QStringLiteral("statement_simple_table"));
    // The override is out of reach of the base constructor, and relayout needs the heights for its
    // scroll range.
    statementChanged();
    relayout();
}

void StatementSimpleTable::statementChanged()
{
    setHeights(QVector<double>(itemCount(), StatementGeometry::line));
}

void StatementSimpleTable::paintItem(QPainter &p, int item, const StatementPlacement &at, double height)
{
    const double width = columns().tableWidth();
    // Only the opening line is tinted; the painter's origin is already the item's top.
    if (item == 0)
        p.fillRect(QRectF(at.x(0, width), 0, width, height), StatementColors::highlightTint());
    StatementLedgerCells::paint(p, columns(), at, 0, lineTexts(item));
    p.fillRect(QRectF(at.x(0, width), height - 1, width, 1), StatementColors::divider());
}
