/*
 * Forwards requests for the user interface to one shared, replaceable handler. The forwarding
 * calls first take their own shared_ptr copy, so the handler outlives the call even when install
 * swaps it meanwhile.
 */
#include "core/session/ui_requests.h"

namespace {
std::shared_ptr<UiRequestHandler> &installed()
{
    static std::shared_ptr<UiRequestHandler> handler;
    return handler;
}
} // namespace

// A null pointer uninstalls the handler; the requests then do nothing.
void UiRequests::install(std::shared_ptr<UiRequestHandler> handler) { installed() = std::move(handler); }

// The pointer owns nothing and is null with no handler installed. Do not keep it across a co_await
// or an install(), which may free the handler.
UiRequestHandler *UiRequests::handler() { return installed().get(); }

QCoro::Task<void> UiRequests::sessionExpired(QWidget *context)
{
    // The handler is held for the whole wait: a new one installed meanwhile does not free it.
    const std::shared_ptr<UiRequestHandler> h = installed();
    if (h)
        co_await h->sessionExpired(context);
}

void UiRequests::showSignIn()
{
    if (const std::shared_ptr<UiRequestHandler> h = installed())
        h->showSignIn();
}

QCoro::Task<bool> UiRequests::backupBeforeLeaving(QWidget *context, QString trigger)
{
    const std::shared_ptr<UiRequestHandler> h = installed();
    // Without a handler the answer comes at once, with no wait.
    if (!h)
        co_return false;
    const bool answer = co_await h->backupBeforeLeaving(context, std::move(trigger));
    co_return answer;
}

void UiRequests::maintenanceLock(std::optional<QString> message)
{
    if (const std::shared_ptr<UiRequestHandler> h = installed())
        h->maintenanceLock(std::move(message));
}

void UiRequests::snackBar(QWidget *context, UiSnackKind kind, QString title, std::optional<QString> message)
{
    if (const std::shared_ptr<UiRequestHandler> h = installed())
        h->snackBar(context, kind, std::move(title), std::move(message));
}
