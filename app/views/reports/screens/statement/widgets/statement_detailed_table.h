#pragma once

#include "views/reports/screens/statement/widgets/statement_table_frame.h"

#include <QCache>
#include <QPixmap>

struct PartyStatementRow;

// Every statement row as a block: its ledger line and, beside it, the items of its invoice with the
// subtotal strip. Each block is painted once into a pixmap of its own and reused while scrolling.
class StatementDetailedTable : public StatementTableFrame {
    Q_OBJECT
public:
    StatementDetailedTable(std::shared_ptr<const PartyStatement> statement, QString openingLabel, QWidget *parent = nullptr);

    // The body item heights: 40 for the opening block, then each row's block height.
    const QVector<double> &extents() const { return _extents; }
    int cachedBlocks() const { return blocks_.count(); }
    // The subtotal strip's entries of row n (1-based): "Total: …", "Discount: …" when not 0, "Net amount: …".
    QStringList subtotalTexts(int n) const;

protected:
    void paintItem(QPainter &painter, int item, const StatementPlacement &at, double height) override;
    void statementChanged() override;
    void layoutChanged() override;

private:
    void paintBlock(QPainter &painter, int item, const StatementPlacement &at, double height) const;
    void paintItemPanel(QPainter &painter, const PartyStatementRow &row, const StatementPlacement &at) const;

    QVector<double> _extents;
    QCache<int, QPixmap> blocks_;
};
