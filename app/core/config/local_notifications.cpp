/*
 * Records display calls in a list that lives as long as the program, where shown() reads them
 * until resetForTests() empties it.
 */
#include "core/config/local_notifications.h"

namespace {
bool &initialized()
{
    static bool value = false;
    return value;
}
QList<LocalNotifications::Shown> &calls()
{
    static QList<LocalNotifications::Shown> list;
    return list;
}
} // namespace

QCoro::Task<void> LocalNotifications::initialize()
{
    initialized() = true; // the desktop client has nothing to set up
    co_return;
}

QCoro::Task<void> LocalNotifications::show(std::optional<QString> title, std::optional<QString> body, QVariantMap data)
{
    // The call is recorded whether or not initialize() has run.
    calls().append(Shown{std::move(title), std::move(body), std::move(data)});
    co_return;
}

bool LocalNotifications::isInitialized() { return initialized(); }
// A reference to the live list: later calls of show() change it.
const QList<LocalNotifications::Shown> &LocalNotifications::shown() { return calls(); }

void LocalNotifications::resetForTests()
{
    initialized() = false;
    calls().clear();
}
