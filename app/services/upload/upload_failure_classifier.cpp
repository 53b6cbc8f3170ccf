/*
 * Decides whether a failed upload transaction stays queued or is parked, and keeps the failure
 * counts behind that decision. classifyUploadFailure records the failure in the ledger unless the
 * server was never reached, then weighs the HTTP status and whether the ledger finds the key
 * exhausted. The ledger is static state over one store that init must open first; until then every
 * count reads 0 and nothing becomes exhausted.
 */
#include "services/upload/upload_failure_classifier.h"

#include "core/api_helper/http_client.h"
#include "core/cache/app_storage.h"
#include "core/utils/clock.h"

#include <QSet>

const UploadFailureVerdict UploadFailureVerdict::keep{false, std::nullopt};

namespace {

const QSet<QString> &knownReasons()
{
    static const QSet<QString> reasons{
        QStringLiteral("unique_conflict"),     QStringLiteral("fk_violation"),      QStringLiteral("not_null_violation"),
        QStringLiteral("check_violation"),     QStringLiteral("value_too_long"),    QStringLiteral("invalid_text_format"),
        QStringLiteral("forbidden"),           QStringLiteral("validation_failed"), QStringLiteral("not_authorized"),
        QStringLiteral("record_cancelled"),    QStringLiteral("upstream_timeout")};
    return reasons;
}

QString firstKey(const QString &key)
{
    return key + QStringLiteral("|first_ms");
}

} // namespace

bool shouldSidelineBatch(std::optional<int> status)
{
    if (!status)
        return false;
    switch (*status) {
    case 422:
    case 400:
    case 404:
    case 405:
    case 409:
    case 413:
    case 414:
    case 415:
    case 431:
        return true;
    default:
        return false;
    }
}

std::optional<QString> classifyPermanentReason(const std::optional<QString> &reason, std::optional<int> status)
{
    // A listed reason wins over the status: 409 with "unique_conflict" keeps that reason, while
    // 409 with an unlisted one becomes "http_409".
    if (reason && knownReasons().contains(*reason))
        return reason;
    if (!status || *status == 422)
        return std::nullopt;
    return QStringLiteral("http_") + QString::number(*status);
}

bool isConnectionFailure(std::exception_ptr error)
{
    try {
        // A null pointer falls through to false, as does any exception other than HttpError, so
        // classifyUploadFailure counts both as failures.
        if (error)
            std::rethrow_exception(error);
    } catch (const HttpError &e) {
        return !e.response &&
               (e.type == HttpError::Type::ConnectionTimeout || e.type == HttpError::Type::ConnectionError);
    } catch (...) {
    }
    return false;
}

QCoro::Task<UploadFailureVerdict> classifyUploadFailure(std::exception_ptr error, QString ledgerKey,
                                                        std::optional<QString> reason, std::optional<int> status)
{
    bool exhausted = false;
    if (!isConnectionFailure(error)) {
        const int count = co_await TransactionFailureLedger::recordFailure(ledgerKey);
        // Both the count and the time window must be met. Five failures within two minutes (120
        // 000 ms of 600 000) keep the transaction queued; the next failure ten minutes or more
        // after the first one parks it.
        exhausted = count >= TransactionFailureLedger::kExhaustedCount && TransactionFailureLedger::exhausted(ledgerKey);
    }
    if (!shouldSidelineBatch(status) && !exhausted)
        co_return UploadFailureVerdict::keep;
    std::optional<QString> permanent = classifyPermanentReason(reason, status);
    // Applies only without a status or with 422, because any other status has already produced an
    // "http_" reason: an exhausted 500 is parked as "http_500".
    if (!permanent && exhausted)
        permanent = QStringLiteral("repeated_failure");
    co_return UploadFailureVerdict{true, permanent};
}

qint64 TransactionFailureLedger::minFailureWindowMs = 600 * 1000;
std::function<QDateTime()> TransactionFailureLedger::now = [] { return Clock::now(); };
std::optional<StorageBox> TransactionFailureLedger::box_;

QCoro::Task<void> TransactionFailureLedger::init()
{
    if (!box_)
        box_ = StorageBox::open(AppStorage::scopedBoxName(QStringLiteral("upload_failure_ledger")));
    co_return;
}

QCoro::Task<int> TransactionFailureLedger::recordFailure(QString key)
{
    if (!box_)
        co_return 0;
    const int count = failuresFor(key) + 1;
    box_->write(key, count);
    // Only the first failure sets the time. Rewriting it on each failure would restart the window,
    // and frequent retries would never fill it.
    if (!box_->hasData(firstKey(key)))
        box_->write(firstKey(key), static_cast<qint64>(now().toMSecsSinceEpoch()));
    co_return count;
}

int TransactionFailureLedger::failuresFor(const QString &key)
{
    if (!box_)
        return 0;
    const auto value = box_->read(key);
    return value && value->is_number_integer() ? value->get<int>() : 0;
}

std::optional<QDateTime> TransactionFailureLedger::firstFailureAt(const QString &key)
{
    if (!box_)
        return std::nullopt;
    const auto value = box_->read(firstKey(key));
    if (!value || !value->is_number_integer())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(value->get<qint64>());
}

bool TransactionFailureLedger::exhausted(const QString &key)
{
    if (failuresFor(key) < kExhaustedCount)
        return false;
    const std::optional<QDateTime> first = firstFailureAt(key);
    // A count without a readable first time is treated as past the window; otherwise such a key
    // could never become exhausted.
    if (!first)
        return true;
    return now().toMSecsSinceEpoch() - first->toMSecsSinceEpoch() >= minFailureWindowMs;
}

QCoro::Task<void> TransactionFailureLedger::clear(QString key)
{
    if (!box_)
        co_return;
    if (box_->hasData(key))
        box_->remove(key);
    // The time must go with the count: left behind, it would make a later series of failures look
    // old, and its fifth failure would exhaust the key at once.
    if (box_->hasData(firstKey(key)))
        box_->remove(firstKey(key));
    co_return;
}

void TransactionFailureLedger::resetForTests()
{
    box_.reset();
}
