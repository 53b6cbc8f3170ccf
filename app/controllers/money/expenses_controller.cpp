/*
 * Keeps an organization's expenses in step with a live query and shows them searched and a page at
 * a time. A delivery enters through _onList, which renews the search keys and stores the list;
 * _applyFiltersAndSearch then picks the matches and _updateDisplayedExpenses publishes the first
 * part of them. The keys pair with the expenses by index, so both lists must change together. Two
 * counters make late work harmless: generation_ for the first-load timer, keysGeneration_ for the
 * keys made on a worker. Adding, updating and deactivating all go through _submit and do not touch
 * the list themselves.
 */
#include "controllers/money/expenses_controller.h"

#include "controllers/auth/auth_controller.h"
#include "core/error/app_errors.h"
#include "core/expense_accrual/expense_accrual.h"
#include "core/utils/business_math.h"
#include "core/utils/clock.h"
#include "core/utils/label_tables.h"
#include "core/utils/owned_wait.h"
#include "services/money/expenses_service.h"

#include <QCoroSignal>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QTimer>

#include <cmath>

namespace {
// The three date patterns of the search, written by hand: month names are English whatever the
// language, and a locale's formatter is too slow for ten thousand rows per delivered list.
QString datePatterns(const QDateTime &at)
{
    static const char *const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    const QDate day = at.date();
    // An invalid date has month 0, which would index the table at -1 below.
    if (!day.isValid())
        return QString();
    const QString dd = QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0'));
    const QString mm = QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0'));
    const QString yyyy = QString::number(day.year());
    const QString mmmDd = QLatin1String(kMonths[day.month() - 1]) + QLatin1Char(' ') + dd;
    // 5 March 2024 gives three lines: "mar 05", "mar 05, 2024" and "2024-03-05". The month names
    // are in lower case because the query is lowered before it is compared.
    return mmmDd + QLatin1Char('\n') + mmmDd + QStringLiteral(", ") + yyyy + QLatin1Char('\n') + yyyy + QLatin1Char('-') + mm +
           QLatin1Char('-') + dd;
}

} // namespace

// The session's functions ask the auth controller anew at each call, so a changed user or
// organization is seen at once. They hold its address, so it must outlive this controller.
ExpensesController::ExpensesController(AuthController &auth, ExpensesService &service, QObject *parent)
    : ExpensesController(Session{[a = &auth] { return a->currentOrganizationId(); }, [a = &auth] { return a->actingUserId(); }},
                         service, parent)
{
}

ExpensesController::ExpensesController(Session session, ExpensesService &service, QObject *parent)
    : QObject(parent), session_(std::move(session)), service_(service)
{
}

ExpensesController::~ExpensesController()
{
    _cancelSubscription();
}

void ExpensesController::onInit()
{
    qInfo().noquote() << QStringLiteral("📊 ExpensesController initialized");
}

// The destructor cancels again; by then the subscription is cleared, and the second call only
// steps the counter.
void ExpensesController::onClose()
{
    _cancelSubscription();
}

void ExpensesController::_cancelSubscription()
{
    // Stepped even when there is no subscription: a first-load timer still running compares its
    // own number with this one and then does nothing.
    ++generation_;
    // Deleted at once rather than with deleteLater(), so the old watch can emit nothing more once
    // a new one is set up.
    if (_expensesSubscription)
        delete _expensesSubscription.data();
    _expensesSubscription.clear();
}

// Sums every expense held, whatever the search or the page shows.
double ExpensesController::totalExpensesAmount() const
{
    double sum = 0;
    for (const ExpenseModel &e : _allExpenses)
        sum += e.total;
    return sum;
}

// Counts the expenses not yet posted whose due date is strictly later than now. With 300 due
// tomorrow and 200 due yesterday, both unposted, the result is 300; an expense without a due date
// adds nothing.
double ExpensesController::totalOutstandingAmount() const
{
    const QDateTime now = Clock::now();
    double sum = 0;
    for (const ExpenseModel &e : _allExpenses)
        if (e.dueDate && *e.dueDate > now && !e.postedAt)
            sum += e.total;
    return sum;
}

QCoro::Task<void> ExpensesController::startWatchingExpenses()
{
    const std::optional<QString> organizationId = session_.currentOrganizationId ? session_.currentOrganizationId() : std::nullopt;
    if (!organizationId || organizationId->isEmpty()) {
        errorMessage.set(QStringLiteral("No organization found"));
        isLoading.set(false);
        co_return;
    }
    // The old watch goes before the lists are emptied, so that no expense of the former
    // organization can come back into them.
    _cancelSubscription();
    _isFirstLoad = true;
    // Keys still being made for the former list are dropped when their worker ends.
    ++keysGeneration_;
    isLoading.set(true);
    isRefreshing.set(false);
    _isRefreshInProgress = false;
    errorMessage.set(QString());
    _allExpenses.clear();
    _allKeys.clear();
    _filteredExpenses.clear();
    expenses.mutableValue().clear();
    expenses.refresh();
    try {
        ExpensesWatch *watch = service_.watchOrganizationExpenses(*organizationId, this);
        _expensesSubscription = watch;
        connect(watch, &ExpensesWatch::expenses, this, &ExpensesController::_onList);
        connect(watch, &ExpensesWatch::failed, this, &ExpensesController::_onStreamError);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("ExpensesController.startWatchingExpenses"));
        _onStreamError(QString::fromUtf8(e.what()));
    }
    co_return;
}

void ExpensesController::_onList(const QList<ExpenseModel> &list)
{
    // After a change followed row by row only the expenses read again get their search texts anew.
    const FollowingLiveQuery::Delivery change =
        _expensesSubscription ? _expensesSubscription->lastChange() : FollowingLiveQuery::Delivery{};
    // The keys are patched only when they match the held list and the counts add up: 100 keys with
    // 2 inserted and 1 removed must meet a new list of 101 (100 + 2 = 101 + 1). In any other case
    // they are all made again, since one key out of place would pair every later expense with the
    // wrong texts.
    if (!change.whole && _allKeys.size() == _allExpenses.size() &&
        _allKeys.size() + change.inserted.size() == list.size() + change.removed.size()) {
        // The order of the three steps matters. Each removal index is applied to the keys as the
        // earlier removals left them; the inserted and replaced indexes are positions in the new
        // list, so they fit only once the removals are done.
        for (qsizetype i : change.removed)
            _allKeys.removeAt(i);
        for (qsizetype i : change.inserted)
            _allKeys.insert(i, searchKeysOf(list.at(i)));
        for (qsizetype i : change.replaced)
            _allKeys[i] = searchKeysOf(list.at(i));
    } else {
        _allKeys.clear();
        // A worker may still be busy with the former list. Its result could have the right length
        // and yet belong to other expenses, so the length alone would not reject it.
        ++keysGeneration_;
        // Nothing searched: the keys are made on a worker (the dates of thousands of expenses would
        // hold the UI thread); a search typed before they are there makes them itself.
        if (_searchQuery.isEmpty())
            _makeKeysAside(list);
        else
            _allKeys = keysOf(list);
    }
    // Stored before the filtering, which reads the held list and compares its size with that of
    // the keys.
    _allExpenses = list;
    _displayedCount = kPageSize;
    _applyFiltersAndSearch();
    // The first list after a start keeps the loading flag up for firstLoadMs more; later ones
    // lower it at once. After a stream error isLoading is already down, so the next list does not
    // wait either.
    if (_isFirstLoad && isLoading.get()) {
        _isFirstLoad = false;
        const int generation = generation_;
        QTimer::singleShot(timing_.firstLoadMs, this, [this, generation] {
            // A restart during the delay raises isLoading for its own first list, which this older
            // timer must not lower.
            if (generation != generation_)
                return;
            isLoading.set(false);
            isRefreshing.set(false);
        });
    } else {
        isLoading.set(false);
        isRefreshing.set(false);
    }
}

// The message goes to the error report, while errorMessage and the lists are emptied. The
// subscription is kept, so a later delivery fills the list again.
void ExpensesController::_onStreamError(const QString &message)
{
    AppErrors::report(message, QStringLiteral("ExpensesController.startWatchingExpenses"));
    errorMessage.set(QString());
    _allExpenses.clear();
    _allKeys.clear();
    _filteredExpenses.clear();
    expenses.mutableValue().clear();
    expenses.refresh();
    isLoading.set(false);
    isRefreshing.set(false);
}

void ExpensesController::searchExpenses(const QString &text)
{
    // Blank text becomes the empty query, which shows every expense.
    _searchQuery = text.trimmed();
    _applyFiltersAndSearch();
}

// Also runs on a worker thread through keysOf, so it must work from the given expense alone and
// touch neither controller state nor widgets.
ExpenseSearchKeys ExpensesController::searchKeysOf(const ExpenseModel &e)
{
    ExpenseSearchKeys k;
    // A picked name is found by what it reads in any language (the list shows it in the one shown).
    k.name = expenseNameForms(e.name).join(QLatin1Char('\n')).toLower();
    k.description = e.description.value_or(QString()).trimmed().toLower();
    k.type = e.type.trimmed().toLower();
    k.total2 = QString::number(e.total, 'f', 2);
    // A window of zero days or less counts as one, which keeps the division valid. A total of 300
    // over 30 days gives 10, searched as "10.00".
    const int days = std::max(1, e.accrualWindowDays());
    k.dailyAmount = e.total / days;
    k.daily2 = QString::number(k.dailyAmount, 'f', 2);
    QString dates = datePatterns(e.createdAt);
    if (e.fromDate)
        dates += QLatin1Char('\n') + datePatterns(*e.fromDate);
    if (e.toDate)
        dates += QLatin1Char('\n') + datePatterns(*e.toDate);
    k.dates = dates;
    return k;
}

// Gives one key per expense in the order of the list; the matching relies on the shared index.
QList<ExpenseSearchKeys> ExpensesController::keysOf(const QList<ExpenseModel> &list)
{
    QList<ExpenseSearchKeys> keys;
    keys.reserve(list.size());
    for (const ExpenseModel &e : list)
        keys << searchKeysOf(e);
    return keys;
}

void ExpensesController::_makeKeysAside(const QList<ExpenseModel> &list)
{
    // Remembered now and compared when the worker ends: any step of the counter in between means
    // that these keys are out of date.
    const int generation = keysGeneration_;
    auto *watcher = new QFutureWatcher<QList<ExpenseSearchKeys>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        // The watcher is still emitting its own signal here, so it may only be deleted later.
        watcher->deleteLater();
        QList<ExpenseSearchKeys> keys = watcher->result();
        // This runs on the UI thread, after the list was stored. The size check also rejects keys
        // when the held list was emptied meanwhile without a step of the counter, as a stream
        // error does.
        if (generation == keysGeneration_ && keys.size() == _allExpenses.size())
            _allKeys = std::move(keys);
    });
    // The future is set after the connection so that a quick finish is not missed. The lambda
    // holds its own copy of the list, so later deliveries do not disturb the worker.
    watcher->setFuture(QtConcurrent::run([list] { return keysOf(list); }));
}

// For a single expense: lowers the query and reads it as a number, then asks the overload below.
// The list search prepares both once and calls that overload directly.
bool ExpensesController::matches(const ExpenseModel &expense, const ExpenseSearchKeys &keys, const QString &query)
{
    const std::optional<double> number = parseDecimalText(query);
    return matches(expense, keys, query.toLower(), number && std::isfinite(*number) ? number : std::nullopt);
}

bool ExpensesController::matches(const ExpenseModel &e, const ExpenseSearchKeys &k, const QString &q, std::optional<double> number)
{
    if (k.name.contains(q) || k.description.contains(q) || k.type.contains(q))
        return true;
    // Compares by value, which finds what the texts miss: a query "250.000" read as 250 meets a
    // total of 250, though "250.00" does not contain it.
    if (number && (*number == e.total || *number == k.dailyAmount))
        return true;
    // A part of the amount is enough: "10" finds 110.00. A daily amount of 100 / 3 is found here
    // by "33.33", which does not equal the unrounded value.
    if (k.total2.contains(q) || k.daily2.contains(q))
        return true;
    // The date texts are joined by newlines; a query holds none after trimming.
    return !q.contains(QLatin1Char('\n')) && k.dates.contains(q);
}

void ExpensesController::_applyFiltersAndSearch()
{
    if (_searchQuery.isEmpty()) {
        _filteredExpenses = _allExpenses;
    } else {
        // Sizes differ while a worker is still making the keys. They are then made here at once,
        // and the counter is stepped so that the worker's late result is dropped.
        if (_allKeys.size() != _allExpenses.size()) {
            ++keysGeneration_;
            _allKeys = keysOf(_allExpenses);
        }
        _filteredExpenses.clear();
        // The query is lowered and read as a number once; a typed number is read strictly ("inf" and
        // "nan" are no numbers).
        const QString q = _searchQuery.toLower();
        const std::optional<double> parsed = parseDecimalText(_searchQuery);
        const std::optional<double> number = parsed && std::isfinite(*parsed) ? parsed : std::nullopt;
        for (int i = 0; i < _allExpenses.size(); ++i)
            if (matches(_allExpenses.at(i), _allKeys.at(i), q, number))
                _filteredExpenses << _allExpenses.at(i);
    }
    // Every filtering, whether after a search, a delivery or a refresh, goes back to the first
    // page, or to fewer rows when fewer match.
    _displayedCount = std::min<int>(kPageSize, static_cast<int>(_filteredExpenses.size()));
    _updateDisplayedExpenses();
}

void ExpensesController::_updateDisplayedExpenses()
{
    // The published list is always the first n matches. The clamp keeps n valid when the matches
    // have become fewer than the count shown.
    const int n = std::clamp(_displayedCount, 0, static_cast<int>(_filteredExpenses.size()));
    expenses.mutableValue() = _filteredExpenses.mid(0, n);
    expenses.refresh();
}

void ExpensesController::loadMoreExpenses()
{
    // Ignored while an earlier call waits for its timer, so fast scrolling adds one page at a
    // time, and also when every match is shown.
    if (isLoadingMore.get() || _displayedCount >= _filteredExpenses.size())
        return;
    isLoadingMore.set(true);
    QTimer::singleShot(timing_.loadMoreMs, this, [this] {
        // Counted when the timer fires, not when it is set, since a search or a delivery may have
        // changed the matches meanwhile. With a page of 20 and 20 of 35 shown, the count becomes
        // min(40, 35) = 35.
        const int matches = static_cast<int>(_filteredExpenses.size());
        if (_displayedCount < matches) {
            _displayedCount = std::min(_displayedCount + kPageSize, matches);
            _updateDisplayedExpenses();
            qInfo().noquote() << QStringLiteral("📄 Loaded more expenses: now showing ") + QString::number(expenses.get().size()) +
                                     QStringLiteral(" of ") + QString::number(matches);
        }
        isLoadingMore.set(false);
    });
}

// Reads nothing from the database: it filters the held list again, returns to the first page and
// keeps the refreshing flag up for refreshMs. New data comes through the live query.
QCoro::Task<void> ExpensesController::refreshExpenses()
{
    if (_isRefreshInProgress) {
        qInfo().noquote() << QStringLiteral("🔄 Expenses refresh already in progress");
        co_return;
    }
    if (isLoading.get()) {
        qInfo().noquote() << QStringLiteral("🔄 Expenses first load still running; refresh skipped");
        co_return;
    }
    QPointer<ExpensesController> self(this);
    _isRefreshInProgress = true;
    isRefreshing.set(true);
    try {
        _displayedCount = kPageSize;
        _applyFiltersAndSearch();
        // False means that the controller went away during the wait; no member may be touched
        // then, not even to lower the flags.
        if (!co_await sleepWhileAlive(this, timing_.refreshMs))
            co_return;
        isRefreshing.set(false);
    } catch (...) {
        if (!self)
            co_return;
        errorMessage.set(QStringLiteral("Failed to refresh expenses"));
        isRefreshing.set(false);
    }
    _isRefreshInProgress = false;
}

// Clears both messages, so that the screen does not show the outcome of an earlier write beside
// the running one.
void ExpensesController::_beginSubmit()
{
    isSubmitting.set(true);
    errorMessage.set(QString());
    successMessage.set(QString());
}

bool ExpensesController::_finishSubmit(const std::optional<QString> &error, const QString &success)
{
    isSubmitting.set(false);
    if (error) {
        errorMessage.set(*error);
        return false;
    }
    successMessage.set(success);
    return true;
}

// The write is taken by value and so lives in this coroutine's frame until the end. That is needed
// because the callers' lambdas are coroutines themselves: their captured values sit in the
// function object, which must outlast the await.
QCoro::Task<bool> ExpensesController::_submit(std::function<QCoro::Task<Result<Unit>>()> write, QString success)
{
    QPointer<ExpensesController> self(this);
    _beginSubmit();
    std::optional<QString> error;
    try {
        const Result<Unit> result = co_await write();
        if (!self)
            co_return false;
        if (!result)
            error = result.failure().message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // A thrown error arrives here without the check above, so the controller is looked at once
    // more before its fields are set.
    if (!self)
        co_return false;
    co_return _finishSubmit(error, success);
}

QCoro::Task<bool> ExpensesController::addExpense(std::optional<QString> description, std::optional<QDateTime> dueDate,
                                                 std::optional<QDateTime> startDate, std::optional<QString> image, QString name,
                                                 double amount, std::optional<QDateTime> endDate, QString type,
                                                 std::optional<QString> walletId)
{
    const std::optional<QString> organizationId = session_.currentOrganizationId ? session_.currentOrganizationId() : std::nullopt;
    const std::optional<QString> userId = session_.actingUserId ? session_.actingUserId() : std::nullopt;
    // Stops before _submit, so isSubmitting is not raised and an earlier successMessage stays.
    if (!organizationId || organizationId->isEmpty() || !userId || userId->isEmpty()) {
        errorMessage.set(QStringLiteral("Organization or user not found"));
        co_return false;
    }
    // A named write: a lambda turned into std::function inside the co_await expression is destroyed twice by g++ 12.
    const std::function<QCoro::Task<Result<Unit>>()> write = [=, this]() -> QCoro::Task<Result<Unit>> {
        const std::optional<QDateTime> start = expenseAccrualStart(dueDate, startDate, type);
        // Without an accrual start the daily amount is counted from now, while fromDate below
        // stays empty.
        const double daily = expenseDailyAmount(start.value_or(Clock::now()), endDate, type, amount);
        ExpensesService::AddOptions options;
        options.description = description;
        options.image = image;
        options.fromDate = start;
        options.toDate = endDate;
        // The daily amount comes before the total. Both are doubles, so swapping them would
        // compile without a word.
        co_return co_await service_.addExpense(dueDate, name, *organizationId, type, *userId, daily, amount, walletId,
                                               options);
    };
    const QString done = QStringLiteral("Expense added successfully");
    co_return co_await _submit(write, done);
}

QCoro::Task<bool> ExpensesController::updateExpense(std::optional<QString> description, std::optional<QDateTime> dueDate,
                                                    std::optional<QDateTime> startDate, QString id, std::optional<QString> image,
                                                    double amount, QString name, std::optional<QDateTime> endDate, QString type,
                                                    std::optional<QString> walletId)
{
    const std::function<QCoro::Task<Result<Unit>>()> write = [=, this]() -> QCoro::Task<Result<Unit>> {
        std::optional<ExpenseModel> old;
        // Searched among all held expenses, not the filtered ones, so that an expense hidden by
        // the search still gives its stored values.
        for (const ExpenseModel &e : _allExpenses)
            if (e.id && *e.id == id) {
                old = e;
                break;
            }
        // An absent due date, start date or wallet keeps the stored one.
        const std::optional<QDateTime> due = dueDate ? dueDate : (old ? old->dueDate : std::nullopt);
        const std::optional<QDateTime> start = expenseAccrualStart(due, startDate, type);
        // The daily amount starts from the first date there is: the accrual start, the stored
        // start, the day of creation, else now.
        QDateTime dailyStart = Clock::now();
        if (start)
            dailyStart = *start;
        else if (old && old->fromDate)
            dailyStart = *old->fromDate;
        else if (old && old->createdAt.isValid())
            dailyStart = old->createdAt;
        const double daily = expenseDailyAmount(dailyStart, endDate, type, amount);
        ExpenseModel model;
        model.id = id;
        // An expense that is not in the held list takes the session's organization and user, or
        // empty text when the session has none.
        model.organizationId = old ? old->organizationId
                                   : (session_.currentOrganizationId ? session_.currentOrganizationId().value_or(QString()) : QString());
        model.userId = old ? old->userId : (session_.actingUserId ? session_.actingUserId().value_or(QString()) : QString());
        model.name = name;
        model.total = amount;
        model.type = type;
        model.dailyAmount = daily;
        // Description, image and end date go in as given: an absent one does not fall back to the
        // stored value, unlike the due date, the start date and the wallet.
        model.description = description;
        model.image = image;
        model.fromDate = start ? start : (old ? old->fromDate : std::nullopt);
        model.toDate = endDate;
        model.dueDate = due;
        model.walletId = walletId ? walletId : (old ? old->walletId : std::nullopt);
        if (old) {
            // No parameter carries these two, so they are copied over; without that an edit would
            // hand over a model that has lost them.
            model.postedAt = old->postedAt;
            model.systemKey = old->systemKey;
        }
        model.createdAt = old && old->createdAt.isValid() ? old->createdAt : Clock::now();
        // The user who makes the change is passed beside the model, whose userId stays that of the
        // stored expense.
        const std::optional<QString> actingUser = session_.actingUserId ? session_.actingUserId() : std::nullopt;
        co_return co_await service_.updateExpense(model, actingUser);
    };
    const QString done = QStringLiteral("Expense updated successfully");
    co_return co_await _submit(write, done);
}

// The expense is not taken out of the held list here; the list changes when the live query
// delivers again.
QCoro::Task<bool> ExpensesController::deactivateExpense(QString id)
{
    const std::function<QCoro::Task<Result<Unit>>()> write = [=, this]() -> QCoro::Task<Result<Unit>> {
        co_return co_await service_.deactivateExpense(id);
    };
    const QString done = QStringLiteral("Expense deactivated successfully");
    co_return co_await _submit(write, done);
}
