#pragma once

#include "models/reports/profit_breakdown_data.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

// The period's days (or months) newest first, each opening its day sheet; at most collapsedLimit
// rows until "See More". A day counts only with an invoice or a figure other than its expenses share.
class DailyProfitSection : public QWidget {
    Q_OBJECT
public:
    DailyProfitSection(ProfitBreakdownData breakdown, int collapsedLimit = 10, QWidget *parent = nullptr);
    // The active days, newest first.
    static QList<DailyProfitRow> activeDays(const QList<DailyProfitRow> &days);
    static bool isActive(const DailyProfitRow &day);
    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);

private:
    void render();
    // Shows the first `count` active days, building or dropping only the rows that differ, and the
    // toggle that fits.
    void showRows(int count);

    ProfitBreakdownData breakdown_;
    int collapsedLimit_;
    bool expanded_ = false;
    QVBoxLayout *column_ = nullptr;
    QList<DailyProfitRow> active_;
    QVBoxLayout *rows_ = nullptr;
    QPushButton *toggle_ = nullptr;
    QList<QWidget *> batches_; // each a divider and a row per day shown, in order
    int shown_ = 0;
};

// The employees who sold in the period, the first `limit` of them, each opening the employee sheet
// with the period label.
class EmployeeProfitSection : public QWidget {
    Q_OBJECT
public:
    EmployeeProfitSection(ProfitBreakdownData breakdown, std::optional<QString> periodLabel, int limit = 8,
                          QWidget *parent = nullptr);
};
