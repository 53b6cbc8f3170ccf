/*
 * Resolves a notification to a route in two steps, first by its type through a fixed table, then
 * by substrings of its deep link, and starts the jump as a detached coroutine. The feed is the
 * common fallback when resolving finds nothing or throws, and when the jump throws. A tap held by
 * FirebaseConfig enters the same path through consumePending. The feed can open only after a
 * factory for its screen has been installed.
 */
#include "core/helper/notification_router.h"

#include "core/config/firebase_config.h"
#include "core/routers/app_navigator.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/app_flags.h"
#include "core/utils/detach.h"

#include <QWidget>

namespace {

using Target = NotificationRouter::_NotificationTarget;

const QString kReorderReport = QStringLiteral("/reorder_point_items_report");
const QString kExpiredReport = QStringLiteral("/reports_expired_items_screen");
const QString kPurchasing = QStringLiteral("/purchasing_items_screen");
const QString kChainHub = QStringLiteral("/chain_transfer_hub_screen");

// An absent entry and a null one both give none, which lets _resolve go on to its next source.
std::optional<QString> textOf(const QVariantMap &data, const QString &key)
{
    const auto it = data.constFind(key);
    if (it == data.constEnd() || it->isNull())
        return std::nullopt;
    return it->toString();
}

// The target is taken by value because the coroutine runs detached and can outlive the local
// variable in route() that it came from.
QCoro::Task<void> go(Target target)
{
    QVariantMap arguments;
    if (target.arguments)
        arguments.insert(QStringLiteral("argument"), *target.arguments);
    bool failed = false;
    try {
        co_await NavigationRoutes::jumpByRouteName(target.routeName, arguments);
    } catch (...) {
        failed = true;
    }
    if (failed)
        NotificationRouter::_openFeed();
}

} // namespace

std::function<QWidget *()> &NotificationRouter::feedFactory()
{
    // Returned by reference, so assigning to the result installs the factory; until then it is
    // empty and _openFeed does nothing.
    static std::function<QWidget *()> factory;
    return factory;
}

std::optional<Target> NotificationRouter::_targetForType(const QString &type)
{
    static const QList<QPair<QStringList, Target>> table = {
        {{"low_stock", "stock_digest"}, {kReorderReport, QStringLiteral("reorder:below_point")}},
        {{"negative_stock"}, {kReorderReport, QStringLiteral("reorder:negative")}},
        {{"expiring_stock"}, {kExpiredReport, QStringLiteral("expiry:all")}},
        {{"purchase_recorded", "purchase_draft_finalized"}, {kPurchasing, std::nullopt}},
        {{"zakat_hawl_due"}, {QStringLiteral("/zakat_screen"), std::nullopt}},
        {{"chain_transfer_incoming", "chain_transfer_request", "chain_transfer_received", "chain_transfer_request_declined",
          "chain_transfer_rejected", "chain_transfer_cancelled", "chain_transfer_request_cancelled"},
         {kChainHub, std::nullopt}},
        {{"student_registration_submitted"}, {QStringLiteral("/student_requests_screen"), std::nullopt}},
    };
    // Types are compared exactly, including case; an unknown one gives none and leaves the
    // decision to the deep link.
    for (const auto &[types, target] : table)
        if (types.contains(type))
            return target;
    return std::nullopt;
}

std::optional<Target> NotificationRouter::_targetForDeeplink(const QString &link)
{
    // The link is lowercased once, so the patterns below have to be written in lower case.
    const QString l = link.toLower();
    if (l.isEmpty())
        return std::nullopt;
    // The first hit wins, so the order of these tests matters: "app/purchases?from=inventory"
    // opens purchasing, although it also holds the inventory pattern.
    if (l.contains(QLatin1String("purchas")))
        return Target{kPurchasing, std::nullopt};
    if (l.contains(QLatin1String("chain-transfer")))
        return Target{kChainHub, std::nullopt};
    if (l.contains(QLatin1String("reports/reorder")))
        return Target{kReorderReport, l.contains(QLatin1String("filter=negative")) ? QStringLiteral("reorder:negative")
                                                                                  : QStringLiteral("reorder:below_point")};
    if (l.contains(QLatin1String("reports/expiring")))
        return Target{kExpiredReport, QStringLiteral("expiry:all")};
    if (l.contains(QLatin1String("inventory")))
        return Target{QStringLiteral("/inventory_screen"), std::nullopt};
    return std::nullopt;
}

std::optional<Target> NotificationRouter::_resolve(const QVariantMap &data, const std::optional<QString> &type)
{
    // A type passed in replaces the one in the data. If the table does not know it, the data's own
    // type is not tried and the deep link comes next.
    const std::optional<QString> kind = type ? type : textOf(data, QStringLiteral("type"));
    if (kind)
        if (std::optional<Target> hit = _targetForType(*kind))
            return hit;
    const std::optional<QString> link = textOf(data, QStringLiteral("deeplink"));
    return link ? _targetForDeeplink(*link) : std::nullopt;
}

void NotificationRouter::_openFeed()
{
    if (currentRouteObs().get().contains(QLatin1String("NotificationsScreen")))
        return;
    if (!feedFactory())
        return;
    AppNavigator::push(kFeedRouteName, feedFactory()());
}

void NotificationRouter::route(const QVariantMap &data, std::optional<QString> type)
{
    std::optional<Target> target;
    try {
        target = _resolve(data, type);
    } catch (...) {
        target.reset();
    }
    if (!target) {
        _openFeed();
        return;
    }
    startDetached(go(*target));
}

void NotificationRouter::consumePending()
{
    const QVariantMap pending = FirebaseConfig::pendingTap();
    // Cleared before routing, with the copy above keeping the data, so a later call does not route
    // the same tap again.
    FirebaseConfig::pendingTap().clear();
    if (pending.isEmpty())
        return;
    route(pending);
}
