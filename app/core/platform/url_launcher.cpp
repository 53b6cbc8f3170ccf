/*
 * Checks links by their form and hands those that pass to the host's channel. The launch functions
 * and canLaunch() go through call(), which holds the check, so an address of the wrong kind never
 * reaches the host. The support chat link is built from configured values and put to the same web
 * check.
 */
#include "core/platform/url_launcher.h"

#include "core/config/env_config.h"
#include "core/platform/platform_channels.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace {

const QString kChannel = QStringLiteral("kavelo/url_launcher");

QCoro::Task<bool> call(QString method, QUrl url, bool contact = false)
{
    if (contact ? !UrlLauncher::isContactUrl(url) : !UrlLauncher::isWebUrl(url))
        co_return false;
    try {
        const QVariantMap args{{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}};
        const engine::MethodResponse response = co_await PlatformChannels::invoke(kChannel, method, args);
        // The call must succeed and the host must also answer true; an exception on the way reads
        // as false as well.
        co_return response.isSuccess() && response.value.toBool();
    } catch (const std::exception &) {
        co_return false;
    }
}

} // namespace

bool UrlLauncher::isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool UrlLauncher::isContactUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && url.host().isEmpty() && !url.path().isEmpty() &&
           (scheme == QLatin1String("tel") || scheme == QLatin1String("mailto"));
}

QCoro::Task<bool> UrlLauncher::launchContact(QUrl url)
{
    return call(QStringLiteral("launch"), std::move(url), true);
}

QCoro::Task<bool> UrlLauncher::canLaunch(QUrl url)
{
    return call(QStringLiteral("canLaunch"), std::move(url));
}

QCoro::Task<bool> UrlLauncher::launch(QUrl url)
{
    return call(QStringLiteral("launch"), std::move(url));
}

QCoro::Task<bool> UrlLauncher::openWebLink(QUrl url)
{
    const bool can = co_await canLaunch(url);
    if (!can)
        co_return false;
    const bool opened = co_await launch(url);
    co_return opened;
}

std::optional<QUrl> UrlLauncher::supportChatUrl() { return supportChatUrl(EnvConfig::supportWhatsAppNumber()); }

std::optional<QUrl> UrlLauncher::supportChatUrl(QString number)
{
    // The number in international form: its digits only (a leading + or spaces are dropped).
    number.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    QString base = EnvConfig::whatsAppBaseUrl().trimmed();
    if (number.isEmpty() || base.isEmpty())
        return std::nullopt;
    // Without the slash the number would run into the host or the last part of the path.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Strict parsing makes a malformed configured address invalid instead of repairing it, and the
    // check below then gives no link.
    const QUrl url(base + number, QUrl::StrictMode);
    if (!isWebUrl(url))
        return std::nullopt;
    return url;
}
