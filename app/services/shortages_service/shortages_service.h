#pragma once

#include "core/error/result.h"
#include "core/utils/session_teardown.h"
#include "models/shortages/shortage_conversion.h"
#include "models/shortages/shortage_item_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <optional>

class PurchasingItemsService;
struct PurchaseSearchProductModel;
namespace syncdb {
class Watch;
}

// A live list of the shortage entries of one pharmacy.
class ShortagesWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<syncdb::Watch> source;
signals:
    void results(const QList<ShortageItemModel> &items);
    void error(const QString &message);
};

// A live set of the listed products of one pharmacy.
class ShortageProductIdsWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<syncdb::Watch> source;
signals:
    void results(const QSet<QString> &productIds);
    void error(const QString &message);
};

// The shortage list in the local database: adding with the merge rule (one live row per pharmacy
// and product), edits, removal and undo, the watched list and the set of listed products.
class ShortagesService {
public:
    explicit ShortagesService(PurchasingItemsService &purchasing) : purchasing_(purchasing) {}

    PurchasingItemsService &purchasing() const { return purchasing_; }

    // True when a row was inserted, false when the live row of the product was updated. The
    // lookup and the write run in one write transaction, so concurrent adds of one product leave
    // one live row.
    QCoro::Task<Result<bool>> addShortage(std::optional<QString> createdByEmployeeId, QString organizationId,
                                          std::optional<QString> organizationProductId, QString productId,
                                          std::optional<QString> productName, std::optional<double> quantity = {},
                                          std::optional<QString> note = {});
    QCoro::Task<Result<Unit>> updateShortage(QString shortageId, std::optional<QString> note,
                                             std::optional<double> quantity);
    QCoro::Task<Result<Unit>> removeShortages(QStringList shortageIds);
    QCoro::Task<Result<Unit>> restoreShortages(QStringList shortageIds);
    // Both throw when the database is not open.
    ShortagesWatch *watchShortages(const QString &organizationId, QObject *parent = nullptr);
    ShortageProductIdsWatch *watchShortageProductIds(const QString &organizationId, QObject *parent = nullptr);
    // Never fails: an error is reported and gives none.
    QCoro::Task<std::optional<QString>> findLiveShortageId(QString organizationId, QString productId);

    // Purchase lines for the entries whose product is not excluded and still in the catalogue; the
    // product lookups run one after the other. A failed lookup reaches the caller.
    QCoro::Task<ShortageConversion> buildDraftItems(QSet<QString> excludedProductIds, QList<ShortageItemModel> items,
                                                    QString organizationId);
    // The line of one entry, priced from the pharmacy's product.
    static PurchaseDraftItem draftItemFor(const ShortageItemModel &entry, const PurchaseSearchProductModel &product);

    // The time limit of one bounded run (12 s); tests shorten it.
    int boundMs = 12000;
    // Runs before each statement of a bounded run ("lookup", "update", "insert"); tests delay
    // or fail a step with it.
    std::function<QCoro::Task<void>(QString step)> beforeStatement;

    // Runs the operation under the time limit; a time-out is retried once when allowed, any other
    // error and a second time-out reach the caller. mayRetry is asked at the time-out, so an
    // operation can refuse a retry once it has sent its insert.
    template <typename T>
    QCoro::Task<T> _bounded(std::function<QCoro::Task<T>()> operation, std::function<bool()> mayRetry = {});

private:
    QCoro::Task<void> _step(QString step);
    // One write transaction running the statement for each non-blank id, with `stamps` copies of
    // the current time before the id.
    QCoro::Task<Result<Unit>> _markAll(QStringList shortageIds, QString statement, int stamps, QString errorTag);

    PurchasingItemsService &purchasing_;
};

namespace shortages_detail {
template <typename T>
QCoro::Task<void> fillSlot(std::function<QCoro::Task<T>()> operation, std::shared_ptr<std::optional<T>> slot)
{
    slot->emplace(co_await operation());
}
} // namespace shortages_detail

template <typename T>
QCoro::Task<T> ShortagesService::_bounded(std::function<QCoro::Task<T>()> operation, std::function<bool()> mayRetry)
{
    for (int attempt = 0;; ++attempt) {
        auto slot = std::make_shared<std::optional<T>>();
        const QString name = QStringLiteral("shortages");
        const SessionTeardown::Action action = [operation, slot] { return shortages_detail::fillSlot<T>(operation, slot); };
        const TeardownStepResult result = co_await SessionTeardown::step(name, action, boundMs);
        if (result.status == TeardownStepStatus::ok)
            co_return std::move(**slot);
        const QString error = result.error.value_or(QStringLiteral("unknown error"));
        const bool retry = result.status == TeardownStepStatus::timedOut && attempt == 0 && (!mayRetry || mayRetry());
        if (!retry)
            throw std::runtime_error(error.toStdString());
    }
}
