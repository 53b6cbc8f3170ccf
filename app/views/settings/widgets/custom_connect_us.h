#pragma once

#include "core/widgets/app_tappable.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;

// One contact entry of the support page: a card with the icon and the label; a tap anywhere runs
// the action.
class CustomSupportWidget : public AppTappable {
    Q_OBJECT
public:
    CustomSupportWidget(QString label, QString iconName, Callback onTap, QWidget *parent = nullptr);
    QString label() const { return label_; }

private:
    QString label_;
};

// The support page's contact entries: the live chat, the problem report, WhatsApp and the four social
// pages; three columns on a desktop-wide window, one column otherwise.
class CustomConnectUs : public QWidget {
    Q_OBJECT
public:
    explicit CustomConnectUs(QWidget *parent = nullptr);

    // The address an entry opens now: the WhatsApp number of the window's width class, the social links
    // as configured; none when the setting gives no web address.
    static std::optional<QUrl> whatsAppLink(bool wide);
    static std::optional<QUrl> socialLink(const QString &address);
    // Opens a contact address in the system browser; "Could not open the link" when it cannot.
    static QCoro::Task<void> openLink(QWidget *context, std::optional<QUrl> url);

    QList<CustomSupportWidget *> entries() const { return entries_; }
    bool wideLayout() const { return wide_; }

private:
    void layOut(bool wide);
    QList<CustomSupportWidget *> entries_;
    QGridLayout *grid_ = nullptr;
    bool wide_ = false;
};
