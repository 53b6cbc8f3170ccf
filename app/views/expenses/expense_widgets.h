#pragma once

#include "models/money/expense_model.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// Shared pieces of the expense views.
class AppLocalizations;
class ExpensesController;

namespace ExpenseViews {
// The text source of the active language, for the shared label tables.
const AppLocalizations *l10n();
// The registry's expenses controller of the database phase, none outside it.
ExpensesController *controller();
// The picture of a base64 image text, decoded once per text; none for broken data.
std::optional<QPixmap> decodeImage(const QString &base64);
// Dates of the expense views: the month's name in the language shown ("MMM" of the pattern), ASCII digits.
QString formatDate(const QDateTime &at, const QString &pattern);
// A receipt icon in a box of the given size.
QWidget *placeholderImage(int width, int height, QWidget *parent);
// The type badge's colours by the lower-case type key: text and background.
std::pair<QColor, QColor> typeBadgeColors(const QString &typeKey);
QString typeLabel(const QString &typeKey);
// The days an expense's total is spread over, "Feb 01, 2026 – Feb 28, 2026 (28 days)", and the months
// they fall in, "12-2026, 01-2027"; empty without a window.
QString accrualWindowText(const Expense &expense);
QString accrualMonthsText(const Expense &expense);
} // namespace ExpenseViews

// One expense in the list: picture, name, description, chips and a chevron.
class ExpenseCard : public QWidget {
    Q_OBJECT
public:
    ExpenseCard(ExpenseModel expense, std::function<void()> onTap, QWidget *parent = nullptr);
    const ExpenseModel &expense() const { return expense_; }
    bool showsPlaceholder() const { return placeholder_; }
    QString perDayText() const;
    QString amountText() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ExpenseModel expense_;
    std::function<void()> onTap_;
    bool placeholder_ = false;
};

// The heading "Expenses" with the count, the total and the outstanding amount.
class ExpenseStatsWidget : public QWidget {
    Q_OBJECT
public:
    ExpenseStatsWidget(int count, double total, double outstanding, QWidget *parent = nullptr);
};

// What the list shows when nothing is there: nothing matched the search, or no expenses at all.
class EmptyExpensesState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyExpensesState(bool searching, QWidget *parent = nullptr);
    bool searching() const { return searching_; }

private:
    bool searching_;
};
