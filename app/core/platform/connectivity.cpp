/*
 * Asks the host which network links are up and passes its change events on as a signal. check() is
 * a single question, while watch() installs a handler that stays; both read the host's answer
 * through kindsFrom().
 */
#include "core/platform/connectivity.h"

#include "core/platform/platform_channels.h"
#include "engine/method_channel.h"

Connectivity &Connectivity::instance()
{
    static Connectivity *c = new Connectivity;
    return *c;
}

Connectivity::~Connectivity() = default;

// Kinds come out in lower case, so "WiFi" gives "wifi"; a null or invalid value gives an empty
// list, which is not the same as the "unknown" of a failed check().
QStringList Connectivity::kindsFrom(const QVariant &arguments)
{
    QStringList kinds;
    if (arguments.typeId() == QMetaType::QVariantList || arguments.typeId() == QMetaType::QStringList) {
        for (const QVariant &v : arguments.toList())
            kinds << v.toString().toLower();
    } else if (arguments.isValid() && !arguments.isNull()) {
        kinds << arguments.toString().toLower();
    }
    return kinds;
}

QCoro::Task<QStringList> Connectivity::check()
{
    const auto r = co_await PlatformChannels::invoke(kChannel, QStringLiteral("check"));
    if (!r.isSuccess())
        co_return QStringList{QStringLiteral("unknown")};
    co_return kindsFrom(r.value);
}

void Connectivity::watch()
{
    engine::BinaryMessenger *messenger = PlatformChannels::messenger();
    // Repeated calls do nothing while the handler is in place. The address alone is not enough, as
    // the handler may have been removed from the same messenger.
    if (!messenger || (watchedMessenger_ == messenger && messenger->hasHandler(kEventsChannel)))
        return;
    watchedMessenger_ = messenger;
    events_ = PlatformChannels::channel(kEventsChannel);
    if (!events_)
        return;
    events_->setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == QLatin1String("connectivityChanged")) {
            emit linksChanged(kindsFrom(call.arguments));
            result.success();
        } else {
            result.notImplemented();
        }
    });
}
