/*
 * Loads one employee's statement for an optional range of days and publishes the rows, the error
 * text and the loading state through observables and changed(). Opening, filtering and resetting
 * all end in _fetch, where a generation counter decides which answer may be stored. Each instance
 * also enters itself in a file-wide table by tag for as long as it lives, and dropRegistered uses
 * that table to remove statements from the registry.
 */
#include "controllers/reports/account_statement_controller.h"

#include "bindings/registry.h"
#include "services/reports_service.h"

#include <QPointer>

#include <QMultiHash>

#include <exception>

namespace {

// Every live statement by its tag (two screens of one employee share a tag).
QMultiHash<QString, const AccountStatementController *> &liveStatements()
{
    static QMultiHash<QString, const AccountStatementController *> live;
    return live;
}

} // namespace

AccountStatementController::AccountStatementController(QString id, QString name, QString user, QObject *parent)
    : QObject(parent),
      employeeId(std::move(id)),
      displayName(std::move(name)),
      userId(std::move(user)),
      fetchStatement([](QString employee, QString userKey, Day start, Day end) {
          return ReportsService::getAccountStatement(std::move(employee), std::move(userKey), start, end);
      })
{
    liveStatements().insert(tagFor(employeeId), this);
}

AccountStatementController::~AccountStatementController()
{
    // Removes this tag and pointer pair alone, so another statement with the same tag stays
    // listed.
    liveStatements().remove(tagFor(employeeId), this);
}

QStringList AccountStatementController::registeredTags()
{
    // Two statements sharing a tag yield that tag once.
    QStringList tags = liveStatements().uniqueKeys();
    return tags;
}

void AccountStatementController::dropRegistered(Registry &registry)
{
    // The loop runs over a separate list of tags, because a statement destroyed on the way removes
    // itself from the live table.
    for (const QString &tag : registeredTags())
        registry.deleteTagged<AccountStatementController>(tag);
}

QString AccountStatementController::tagFor(const QString &employeeId)
{
    return QStringLiteral("employee_") + employeeId;
}

void AccountStatementController::onInit()
{
    QCoro::connect(loadAll(), this, [] {});
}

QCoro::Task<void> AccountStatementController::loadAll()
{
    co_await _fetch(startDate.get(), endDate.get());
}

QCoro::Task<void> AccountStatementController::applyDateFilter(Day start, Day end)
{
    startDate.set(start);
    endDate.set(end);
    co_await _fetch(start, end);
}

QCoro::Task<void> AccountStatementController::resetFilters()
{
    startDate.set(std::nullopt);
    endDate.set(std::nullopt);
    co_await _fetch(std::nullopt, std::nullopt);
}

QCoro::Task<void> AccountStatementController::_fetch(Day start, Day end)
{
    // If fetch 1 is still running when a filter starts fetch 2, the counter is 2 when the first
    // answer arrives, so that answer is dropped and fetch 2 ends the loading.
    const int generation = ++generation_;
    isLoading.set(true);
    error.set(QString());
    emit changed();
    // The controller can be destroyed during the await, so self is tested before generation_ or
    // another member is touched.
    QPointer<AccountStatementController> self(this);
    std::optional<AccountStatementData> answer;
    QString failure;
    try {
        answer = co_await fetchStatement(employeeId, userId, start, end);
    } catch (const std::exception &e) {
        failure = QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    }
    // An older fetch still running when a newer one started neither stores nor ends the loading.
    if (!self || generation != generation_)
        co_return;
    // After a failure the earlier rows are replaced by the empty statement and the error text is
    // set with them.
    data.set(answer ? *answer : AccountStatementData::empty);
    error.set(failure);
    isLoading.set(false);
    emit changed();
}
