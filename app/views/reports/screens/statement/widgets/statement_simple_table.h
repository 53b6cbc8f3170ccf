#pragma once

#include "views/reports/screens/statement/widgets/statement_table_frame.h"

// One 40-pixel ledger line per statement row, below the opening line.
class StatementSimpleTable : public StatementTableFrame {
    Q_OBJECT
public:
    StatementSimpleTable(std::shared_ptr<const PartyStatement> statement, QString openingLabel, QWidget *parent = nullptr);

protected:
    void paintItem(QPainter &painter, int item, const StatementPlacement &at, double height) override;
    void statementChanged() override;
};
