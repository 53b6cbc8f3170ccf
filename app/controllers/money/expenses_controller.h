#pragma once

#include "bindings/lifecycle.h"
#include "core/error/result.h"
#include "core/utils/observable.h"
#include "models/money/expense_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AuthController;
class ExpensesService;
class ExpensesWatch;

// The lower-case texts an expense is searched by, computed once per delivered list.
struct ExpenseSearchKeys {
    QString name;
    QString description;
    QString type;
    QString total2;
    QString daily2;
    double dailyAmount = 0; // the total over the window's days
    QString dates; // every date pattern of every date, joined by newlines
};

// The expenses list of the selected pharmacy for the screens: searched, paged by 50, totalled; and
// the add, edit and delete requests with their result texts.
class ExpensesController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    // What the controller reads of the signed-in session.
    struct Session {
        std::function<std::optional<QString>()> currentOrganizationId;
        std::function<std::optional<QString>()> actingUserId;
    };
    // The waits after the first list, before the next page and during a refresh.
    struct Timing {
        int firstLoadMs = 150;
        int loadMoreMs = 200;
        int refreshMs = 500;
    };
    static constexpr int kPageSize = 50;

    ExpensesController(AuthController &auth, ExpensesService &service, QObject *parent = nullptr);
    ExpensesController(Session session, ExpensesService &service, QObject *parent = nullptr);
    ~ExpensesController() override;

    Observable<QList<ExpenseModel>> expenses;
    Observable<bool> isLoading{false};
    Observable<bool> isLoadingMore{false};
    Observable<bool> isRefreshing{false};
    Observable<bool> isSubmitting{false};
    Observable<QString> errorMessage;
    Observable<QString> successMessage;

    void onInit() override;
    void onClose() override;

    QCoro::Task<void> startWatchingExpenses();
    void searchExpenses(const QString &text);
    void loadMoreExpenses();
    QCoro::Task<void> refreshExpenses();
    QCoro::Task<bool> addExpense(std::optional<QString> description, std::optional<QDateTime> dueDate,
                                 std::optional<QDateTime> startDate, std::optional<QString> image, QString name, double amount,
                                 std::optional<QDateTime> endDate, QString type, std::optional<QString> walletId);
    QCoro::Task<bool> updateExpense(std::optional<QString> description, std::optional<QDateTime> dueDate,
                                    std::optional<QDateTime> startDate, QString id, std::optional<QString> image, double amount,
                                    QString name, std::optional<QDateTime> endDate, QString type,
                                    std::optional<QString> walletId);
    QCoro::Task<bool> deactivateExpense(QString id);

    int totalExpensesCount() const { return static_cast<int>(_allExpenses.size()); }
    double totalExpensesAmount() const;
    double totalOutstandingAmount() const;
    // How many expenses match the search.
    int matchCount() const { return static_cast<int>(_filteredExpenses.size()); }
    QString searchQuery() const { return _searchQuery; }

    void setTiming(Timing timing) { timing_ = timing; }

    static ExpenseSearchKeys searchKeysOf(const ExpenseModel &expense);
    // The keys of every expense of a list, in its order.
    static QList<ExpenseSearchKeys> keysOf(const QList<ExpenseModel> &list);
    // Whether an expense matches the trimmed search text (not empty).
    static bool matches(const ExpenseModel &expense, const ExpenseSearchKeys &keys, const QString &query);
    // The same with the query already lowered and read as a finite number (none when it is not one).
    static bool matches(const ExpenseModel &expense, const ExpenseSearchKeys &keys, const QString &lowerQuery,
                        std::optional<double> number);

signals:
    void refresh(quint32 sections);

private:
    void _onList(const QList<ExpenseModel> &list);
    void _onStreamError(const QString &message);
    void _applyFiltersAndSearch();
    void _updateDisplayedExpenses();
    void _cancelSubscription();
    void _beginSubmit();
    // Ends an add, edit or delete with its result text; true without an error.
    bool _finishSubmit(const std::optional<QString> &error, const QString &success);
    // Runs one add, edit or delete: busy while it runs, then the service's failure, a thrown error or
    // `success` as its message.
    QCoro::Task<bool> _submit(std::function<QCoro::Task<Result<Unit>>()> write, QString success);

    Session session_;
    ExpensesService &service_;
    Timing timing_;
    QList<ExpenseModel> _allExpenses;
    QList<ExpenseSearchKeys> _allKeys;
    // The keys of a whole list being made on a worker; a later list or a search's own keys make
    // them stale.
    int keysGeneration_ = 0;
    void _makeKeysAside(const QList<ExpenseModel> &list);
    QList<ExpenseModel> _filteredExpenses;
    int _displayedCount = kPageSize;
    QString _searchQuery;
    bool _isFirstLoad = true;
    bool _isRefreshInProgress = false;
    int generation_ = 0;
    QPointer<ExpensesWatch> _expensesSubscription;
};
