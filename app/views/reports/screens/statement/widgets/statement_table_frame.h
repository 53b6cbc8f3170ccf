#pragma once

#include "views/reports/screens/statement/statement_columns.h"
#include "views/reports/screens/statement/statement_metrics.h"
#include "views/reports/screens/statement/widgets/statement_cells.h"

#include <QAbstractScrollArea>
#include <QVector>

#include <memory>

struct PartyStatement;

// The frame both statement tables share: the header line (40 high), the body and the totals line
// (40 high) painted by one scroll area. Header and totals stay in place while the body scrolls;
// all three move sideways together. Body items have heights known in advance, so any item is
// placed directly and only the visible ones are painted; the ledger rules are painted once over
// the whole frame. No widget per cell.
class StatementTableFrame : public QAbstractScrollArea {
    Q_OBJECT
public:
    StatementTableFrame(bool detailed, std::shared_ptr<const PartyStatement> statement, QString openingLabel,
                        QWidget *parent = nullptr);

    const PartyStatement &statement() const { return *statement_; }
    const std::shared_ptr<const PartyStatement> &statementPtr() const { return statement_; }
    // Takes a new statement object (the same object changes nothing).
    void setStatement(std::shared_ptr<const PartyStatement> statement, QString openingLabel);

    const StatementColumns &columns() const { return columns_; }
    // The number of body items (the opening line and one per row) and the height of one.
    int itemCount() const;
    double itemHeight(int item) const;
    double contentWidth() const;
    // The texts of a body item's ledger line.
    StatementLineTexts lineTexts(int item) const;
    // Where a ledger column (0 entry … 6 balance) of the header lies in the viewport.
    QRectF headerCellRect(int column) const;
    void scrollToItem(int item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;

    // The body item's painting into its own rectangle (top-left at 0, 0 in the painter).
    virtual void paintItem(QPainter &painter, int item, const StatementPlacement &at, double height) = 0;
    virtual void statementChanged() {}
    virtual void layoutChanged() {}
    // The item heights: prefix sums of the body, offsets_[i] is the top of item i.
    void setHeights(const QVector<double> &heights);
    StatementPlacement placement(double scrollX) const;
    double scrollX() const;

    // Resolves the columns for the current width and bounds the scroll bars (no measuring unless
    // the statement, the text scale or the font changed).
    void relayout();

private:
    void paintHeader(QPainter &p, const StatementPlacement &at);
    void paintTotals(QPainter &p, const StatementPlacement &at, double top);

    bool detailed_;
    std::shared_ptr<const PartyStatement> statement_;
    QString openingLabel_;
    StatementMetricsCache cache_;
    StatementColumns columns_;
    QVector<double> offsets_;
    StatementRulesPainter rules_;

protected:
    const QString &openingLabel() const { return openingLabel_; }
};
