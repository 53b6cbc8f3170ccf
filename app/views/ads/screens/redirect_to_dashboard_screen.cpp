/*
 * Shows a loading spinner above a translated message and, one delay after its first show, has
 * AppNavigator replace it with the next page. The show event arms a single timer, the timer checks
 * that this screen is still on top, and the role reported by ShellSession picks the destination.
 */
#include "views/ads/screens/redirect_to_dashboard_screen.h"

#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "views/shell/screen_factories.h"
#include "views/shell/shell_session.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_loading_widget.h"
#include "views/pharmacy_selection/pharmacy_selection_screen.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

int &RedirectToDashboardScreen::delayMs()
{
    // One value shared by all instances. The caller gets a reference and can change it; showEvent
    // reads it when it arms the timer, so a change does not affect a timer already running.
    static int ms = 500;
    return ms;
}

RedirectToDashboardScreen::RedirectToDashboardScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RedirectToDashboardScreen"));
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(new CustomLoadingWidget(36, QColor(), this), 0, Qt::AlignHCenter);
    column->addSpacing(int(0.03 * 720));
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("redirect_text"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    column->addWidget(text_);
    column->addStretch();
    // Needs text_ to exist, since it sets both the font and the wording; a language change runs
    // the same method.
    retranslate();
}

QString RedirectToDashboardScreen::text() const { return text_->text(); }

void RedirectToDashboardScreen::retranslate()
{
    QFont f = text_->font();
    f.setPixelSize(Responsive::isDesktop(this) ? 24 : 16);
    f.setWeight(QFont::DemiBold);
    text_->setFont(f);
    text_->setText(tx(u"جاري تحويلك إلى لوحة التحكم ... الرجاء الانتظار", u"Redirecting you to the dashboard... Please wait",
                      u"Sizi kontrol paneline yönlendiriyoruz... Lütfen bekleyin"));
}

void RedirectToDashboardScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void RedirectToDashboardScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time a hidden widget appears again; the flag keeps later ones
    // from arming a second timer.
    if (started_)
        return;
    started_ = true;
    QPointer<RedirectToDashboardScreen> self(this);
    QTimer::singleShot(delayMs(), this, [self] {
        // Closed meanwhile, or no longer the page on top: nothing to do.
        if (!self || AppNavigator::top() != self)
            return;
        const ShellSession &session = ShellSession::instance();
        // currentRole is itself a callable that may be unset, so it is tested before it is called.
        // Unset and a false result both lead to the pharmacy selection.
        if (session.currentRole && session.currentRole())
            AppNavigator::replace(QStringLiteral("/ads_screen"), ScreenFactories::homeEntry()());
        else
            AppNavigator::replace(QStringLiteral("PharmacySelectionScreen"), new PharmacySelectionScreen());
    });
}
