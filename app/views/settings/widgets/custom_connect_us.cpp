/*
 * Builds the contact entries of the support page and arranges them in a grid that follows the
 * width of the window. Two entries push a screen of the app; the others work out an address when
 * tapped and hand it to openLink, which opens it or shows a message. The constructor creates the
 * entries once, and layOut only moves those same widgets between one and three columns.
 */
#include "views/settings/widgets/custom_connect_us.h"

#include "core/config/env_config.h"
#include "core/localization/app_language.h"
#include "core/platform/url_launcher.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/widgets/icon_text.h"
#include "views/settings/screens/report_screen.h"
#include "views/settings/screens/support_chat_screen.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QGridLayout>
#include <QPointer>
#include <QVBoxLayout>

// label_ takes its copy in the initialiser list, before the body moves label into the IconText;
// label() would return an emptied string if that order were reversed.
CustomSupportWidget::CustomSupportWidget(QString label, QString iconName, Callback onTap, QWidget *parent)
    : AppTappable(nullptr, onTap, {}, parent), label_(label)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("support_entry_card"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("#support_entry_card { background: white; border: 1px solid #E5E7EB; border-radius: 12px; }"));
    auto *row = new QVBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    IconText::Options options;
    options.iconColor = QColor::fromRgba(0xFF0277BF);
    options.iconWidth = options.iconHeight = 20;
    options.fontSize = 14;
    options.textAlignment = Qt::AlignLeading;
    options.rowAlignment = Qt::AlignLeading;
    row->addWidget(new IconText({}, std::move(label), std::move(iconName), options, card));
    setChild(card);
}

CustomConnectUs::CustomConnectUs(QWidget *parent) : QWidget(parent)
{
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(12);
    // The link entries compute their address inside the lambda, so a tap uses the settings and the
    // window width of that moment and not those at construction.
    const struct {
        QString label;
        const char *icon;
        const char *name;
        std::function<void()> onTap;
    } entries[] = {
        {tx(u"لايف شات", u"Live Chat", u"Canlı Sohbet"), "messages-2", "support_live_chat",
         [] { AppNavigator::push(QStringLiteral("SupportChatScreen"), new SupportChatScreen()); }},
        {tx(u"البلاغات والمشاكل", u"Reports & Issues", u"Raporlar ve Sorunlar"), "headphone", "support_reports",
         [] { AppNavigator::push(QStringLiteral("ReportScreen"), new ReportScreen()); }},
        {tx(u"واتساب", u"WhatsApp", u"WhatsApp"), "whatsapp", "support_whatsapp",
         [this] { startDetached(openLink(this, whatsAppLink(SettingsPageFrame::isDesktop(this))), this); }},
        {tx(u"فيسبوك", u"Facebook", u"Facebook"), "facebook-fill", "support_facebook",
         [this] { startDetached(openLink(this, socialLink(EnvConfig::facebookUrl())), this); }},
        {tx(u"اكس (تويتر سابقًا)", u"X (formerly Twitter)", u"X (eski adıyla Twitter)"), "x", "support_x",
         [this] { startDetached(openLink(this, socialLink(EnvConfig::xUrl())), this); }},
        {tx(u"انستقرام", u"Instagram", u"Instagram"), "mdi_instagram", "support_instagram",
         [this] { startDetached(openLink(this, socialLink(EnvConfig::instagramUrl())), this); }},
        {tx(u"لينكدان", u"LinkedIn", u"LinkedIn"), "mdi_linkedin", "support_linkedin",
         [this] { startDetached(openLink(this, socialLink(EnvConfig::linkedInUrl())), this); }},
    };
    for (const auto &entry : entries) {
        auto *widget = new CustomSupportWidget(entry.label, QString::fromLatin1(entry.icon), entry.onTap, this);
        widget->setObjectName(QString::fromLatin1(entry.name));
        // Insertion order is kept here because layOut derives the grid cell of an entry from its
        // index.
        entries_ << widget;
    }
    // Three rows of three equal columns on desktop-wide windows, one column otherwise.
    settingsForms(this).on([this](bool wide) { layOut(wide); });
}

// Can run again whenever the width class changes: it takes the entries out of the grid and puts
// them back without recreating them.
void CustomConnectUs::layOut(bool wide)
{
    wide_ = wide;
    for (CustomSupportWidget *entry : entries_)
        grid_->removeWidget(entry);
    const int columns = wide ? 3 : 1;
    // Fills row by row. With three columns, entry 4 lands in row 1, column 1 and entry 6 alone in
    // row 2; with one column the row equals the index.
    for (int i = 0; i < entries_.size(); ++i)
        grid_->addWidget(entries_[i], i / columns, i % columns);
    // Covers all three columns in both forms, so that columns 1 and 2 lose their stretch when the
    // grid narrows and don't keep taking up width.
    for (int c = 0; c < 3; ++c)
        grid_->setColumnStretch(c, c < columns ? 1 : 0);
}

std::optional<QUrl> CustomConnectUs::whatsAppLink(bool wide)
{
    return UrlLauncher::supportChatUrl(wide ? EnvConfig::supportWhatsAppNumber() : EnvConfig::supportWhatsAppNumberNarrow());
}

std::optional<QUrl> CustomConnectUs::socialLink(const QString &address)
{
    // Strict parsing rejects malformed text instead of repairing it, so surrounding spaces are
    // trimmed first. Anything that isn't a web address becomes an empty optional, which openLink
    // reports as a failure.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return UrlLauncher::isWebUrl(url) ? std::optional<QUrl>(url) : std::nullopt;
}

// The address is taken by value because the coroutine may outlive the caller's argument while it
// is suspended.
QCoro::Task<void> CustomConnectUs::openLink(QWidget *context, std::optional<QUrl> url)
{
    // The widget can be destroyed during the wait below, so it is checked again before the message
    // is shown on it.
    QPointer<QWidget> page(context);
    bool opened = false;
    if (url)
        opened = co_await UrlLauncher::openWebLink(*url);
    if (!opened && page)
        settingsSnack(page, AppSnackBarType::danger, tx(u"تعذر فتح الرابط", u"Could not open the link", u"Bağlantı açılamadı"));
}
