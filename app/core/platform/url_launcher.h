#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

#include <optional>

// The link-opening facility of the host, reached through its channel. Only web addresses
// (http and https) are ever handed over; every failure reads as false.
class UrlLauncher {
public:
    UrlLauncher() = delete;

    static QCoro::Task<bool> canLaunch(QUrl url);
    static QCoro::Task<bool> launch(QUrl url);
    // A contact link of a fixed form: "tel:" or "mailto:" with a value and no host. Anything else
    // (an "sms:" link among them) is refused and reads as false.
    static QCoro::Task<bool> launchContact(QUrl url);
    static bool isContactUrl(const QUrl &url);
    // Asks first, then opens: true only when the host opened the address.
    static QCoro::Task<bool> openWebLink(QUrl url);

    // The support contact's click-to-chat link, from the configured click-to-chat address and
    // support number; none when either is missing or the result is no http(s) address.
    static std::optional<QUrl> supportChatUrl();
    // The click-to-chat link of the configured address for the given number.
    static std::optional<QUrl> supportChatUrl(QString number);

    static bool isWebUrl(const QUrl &url);
};
