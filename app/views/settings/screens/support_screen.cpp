/*
 * Builds a page with two tabs over a stack of two bodies and hands it to setSettingsPage, which
 * receives the flag for the pane. A tab choice comes back through select, which keeps the stored
 * index, the tab bar, the stack and the heading in step.
 */
#include "views/settings/screens/support_screen.h"

#include "core/localization/app_language.h"
#include "core/widgets/custom_tabs_widget.h"
#include "views/settings/widgets/custom_connect_us.h"
#include "views/settings/widgets/custom_faq_widget.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString supportTitle() { return tx(u"الدعم الفني", u"Technical support", u"Teknik Destek"); }
QString faqTitle() { return tx(u"الأسئلة الشائعة", u"FAQs", u"SSS"); }

} // namespace

// --- support

SupportScreen::SupportScreen(bool inSettingsPane, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("/support_screen"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(16);
    title_ = new DesktopTitle(supportTitle(), content);
    title_->setObjectName(QStringLiteral("support_title"));
    column->addWidget(title_);
    settingsForms(content).sides(column, 0, 16, 0, 16).desktopOnly(title_);
    // select() uses body_, which is still null here, so it may run only once the constructor has
    // finished.
    tabs_ = new CustomTabsWidget(0, [this](int index) { select(index); },
                                 {MovementEntity{tx(u"تواصل معنا", u"Contact Us", u"Bize Ulaşın")}, MovementEntity{faqTitle()}}, content);
    tabs_->setObjectName(QStringLiteral("support_tabs"));
    column->addWidget(tabs_, 0, Qt::AlignHCenter);
    body_ = new QStackedWidget(content);
    // The order of the bodies must match the order of the tabs, since one index drives both: 0 is
    // contact, 1 is the questions.
    body_->addWidget(new CustomConnectUs(body_));
    body_->addWidget(new CustomFAQWidget(body_));
    column->addWidget(body_);
    column->addStretch(1);

    SettingsPageFrame::Args frame;
    frame.title = tx(u"الدعم الفني", u"Support", u"Destek");
    frame.inSettingsPane = inSettingsPane;
    setSettingsPage(this, frame, content);
}

// Expects 0 or 1. It may also be called from code, which is why it sets the tab bar too.
void SupportScreen::select(int index)
{
    index_ = index;
    tabs_->setSelectedIndex(index);
    body_->setCurrentIndex(index);
    title_->setText(index == 0 ? supportTitle() : faqTitle());
}

