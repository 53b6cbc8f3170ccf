#pragma once

#include "core/utils/coalesced_call.h"
#include "models/money/expense_model.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class Debouncer;
class ExpenseCard;
class ExpensesController;
class MyTextField;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The pharmacy's live expenses, newest first: search, figures, pages of 50 while scrolling, and the
// ways to add, view, edit and delete an expense.
class ExpensesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExpensesScreen(QWidget *parent = nullptr);
    ~ExpensesScreen() override;

    MyTextField *searchField() const { return search_; }
    QScrollArea *scrollArea() const { return scroll_; }
    QList<ExpenseCard *> cards() const { return cards_; }
    // "No more results", a loading indicator or nothing.
    QString footerText() const;
    bool showsEmptyState() const;
    bool showsErrorState() const;
    bool showsLoading() const;
    bool showsStats() const;

    QCoro::Task<void> _openAddForm(std::optional<ExpenseModel> expense = std::nullopt);
    QCoro::Task<void> _confirmAndDeleteExpense(ExpenseModel expense);
    void _openDetails(const ExpenseModel &expense);
    void _onScroll();
    // The delay of the search after the last key (300 ms); tests shorten it.
    static int &searchDelayMs();

protected:
    void changeEvent(QEvent *event) override;

private:
    void _buildFrame();
    void _scheduleRender();
    void _render();
    void _renderList();
    QWidget *_buildErrorState();

    QPointer<ExpensesController> controller_;
    Debouncer *debouncer_ = nullptr;
    MyTextField *search_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *content_ = nullptr;
    QVBoxLayout *listLayout_ = nullptr;
    QWidget *stats_ = nullptr;
    QLabel *footer_ = nullptr;
    QWidget *state_ = nullptr; // the loading, error or empty view
    QStackedLayout *stack_ = nullptr;
    QWidget *listPage_ = nullptr;
    QWidget *statePage_ = nullptr;
    QVBoxLayout *statePageLayout_ = nullptr;
    QList<ExpenseCard *> cards_;
    CoalescedCall renderLater_{this, [this] { _render(); }};
    int stateKind_ = -1;
};
