/*
 * Lays out one scrolling page whose card holds a supplier or a customer payment form, with tabs to
 * switch between them and buttons that jump to two other screens. The constructor makes just the
 * empty scroll shell; the first resize or show event calls rebuild, which fills column_ and sets
 * built_. A tab choice or a change of width class runs rebuild again from nothing, guided by
 * selectedIndex_ and wide_. A language change goes through retranslate instead, which leaves the
 * form widget in place.
 */
#include "views/payment/screens/payment_screen.h"

#include "core/localization/app_language.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_tabs_widget.h"
#include "views/payment/screens/check_history_screen.h"
#include "views/payment/screens/payment_history_screen.h"
#include "views/payment/widgets/custom_batch_customer.h"
#include "views/payment/widgets/custom_batch_supplier.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order is the tab index that selectTab and rebuild use: 0 is the supplier, 1 the customer.
// The list is made at each call because tx picks the text when it is called, so a stored list
// would keep the old language.
QList<MovementEntity> tabEntries()
{
    return {MovementEntity{tx(u"دفعة مورد", u"Supplier Payment", u"Tedarikçi Ödemesi")},
            MovementEntity{tx(u"دفعة زبون", u"Customer Payment", u"Müşteri Ödemesi")}};
}

// Wraps the jump in a Task<void> for startDetached, so the callers go on without waiting for the
// navigation to end.
QCoro::Task<void> open(QWidget *screen)
{
    co_await NavigationRoutes::jump(screen);
}

} // namespace

PaymentBaseScreen::PaymentBaseScreen(PaymentScreenType type, QWidget *parent) : QWidget(parent), type_(type)
{
    setObjectName(QStringLiteral("PaymentBaseScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    content_ = new QWidget(scroll);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(12);
    scroll->setWidget(content_);
    outer->addWidget(scroll);
}

// An index other than 0 or 1 is ignored. Choosing the tab already shown still rebuilds, so what
// was typed in its form is dropped.
void PaymentBaseScreen::selectTab(int index)
{
    if (index < 0 || index > 1)
        return;
    selectedIndex_ = index;
    rebuild();
}

void PaymentBaseScreen::openHistory()
{
    startDetached(open(new PaymentHistoryScreen));
}

void PaymentBaseScreen::openCheckLog()
{
    startDetached(open(new CheckHistoryScreen));
}

void PaymentBaseScreen::rebuild()
{
    built_ = true;
    wide_ = Responsive::isDesktop(this);
    // takeAt hands over the layout item but not its widget, so both are released here; the closing
    // stretch has no widget and just its item is deleted. The widgets go by deleteLater because a
    // click on a tab inside them may be what led here, and hiding them keeps them off the screen
    // until then.
    while (QLayoutItem *item = column_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Only one of strip_ and tabs_ is made below; the other must stay null, since retranslate uses
    // that to tell the layouts apart.
    page_ = nullptr;
    strip_ = nullptr;
    tabs_ = nullptr;
    const QList<MovementEntity> entries = tabEntries();

    if (wide_) {
        strip_ = new QWidget(content_);
        strip_->setObjectName(QStringLiteral("paymentTabStrip"));
        auto *row = new QHBoxLayout(strip_);
        row->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < entries.size(); ++i) {
            auto *item = new QPushButton(strip_);
            item->setObjectName(QStringLiteral("paymentTab%1").arg(i));
            item->setCheckable(true);
            item->setChecked(i == selectedIndex_);
            connect(item, &QPushButton::clicked, this, [this, i] { selectTab(i); });
            row->addWidget(item);
        }
        row->addStretch(1);
        column_->addWidget(strip_);
    }

    auto *card = new QFrame(content_);
    card->setObjectName(QStringLiteral("paymentCard"));
    card->setStyleSheet(QStringLiteral("QFrame#paymentCard { border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(12);
    auto *titleRow = new QHBoxLayout();
    title_ = new QLabel(card);
    title_->setObjectName(QStringLiteral("paymentTitle"));
    QFont f = title_->font();
    f.setBold(true);
    f.setPixelSize(18);
    title_->setFont(f);
    titleRow->addWidget(title_, 1);
    history_ = new QToolButton(card);
    history_->setObjectName(QStringLiteral("historyButton"));
    history_->setText(QStringLiteral("🕒"));
    connect(history_, &QToolButton::clicked, this, [this] { openHistory(); });
    titleRow->addWidget(history_);
    log_ = new QToolButton(card);
    log_->setObjectName(QStringLiteral("checkLogButton"));
    log_->setText(QStringLiteral("🧾"));
    connect(log_, &QToolButton::clicked, this, [this] { openCheckLog(); });
    titleRow->addWidget(log_);
    cardColumn->addLayout(titleRow);

    if (!wide_) {
        tabs_ = new CustomTabsWidget(selectedIndex_, [this](int i) { selectTab(i); }, entries, card);
        tabs_->setObjectName(QStringLiteral("paymentTabBar"));
        cardColumn->addWidget(tabs_);
    }
    if (selectedIndex_ == 0)
        page_ = new CustomBatchSupplier(card);
    else
        page_ = new CustomBatchCustomer(card);
    cardColumn->addWidget(page_);
    column_->addWidget(card);
    column_->addStretch(1);
    // The tab bar was just made with current titles, so false spares replacing it at once. The
    // strip's buttons have no text until this call.
    retranslate(false);
}

void PaymentBaseScreen::changeEvent(QEvent *event)
{
    // Before the first rebuild title_, history_ and log_ are still null, and retranslate uses them
    // unchecked.
    if (event->type() == QEvent::LanguageChange && built_)
        retranslate(true);
    QWidget::changeEvent(event);
}

void PaymentBaseScreen::retranslate(bool languageChanged)
{
    const QList<MovementEntity> entries = tabEntries();
    title_->setText(tx(u"الدفع", u"Payment", u"Ödeme"));
    history_->setToolTip(tx(u"الوقت", u"Time", u"Zaman"));
    log_->setToolTip(tx(u"سجل متابعة الشيكات", u"Check Tracking Log", u"Çek Takip Kaydı"));
    if (strip_)
        for (int i = 0; i < entries.size(); ++i)
            if (auto *item = strip_->findChild<QPushButton *>(QStringLiteral("paymentTab%1").arg(i)))
                item->setText(entries[i].title);
    if (tabs_ && languageChanged) {
        // The segmented bar holds its titles from its start: a new one takes its place.
        auto *cardColumn = static_cast<QVBoxLayout *>(tabs_->parentWidget()->layout());
        // The old bar stays in the layout until it is really deleted, so its index is read first
        // and the new bar is inserted at that place, above the form.
        const int at = cardColumn->indexOf(tabs_);
        auto *fresh = new CustomTabsWidget(selectedIndex_, [this](int i) { selectTab(i); }, entries, tabs_->parentWidget());
        fresh->setObjectName(QStringLiteral("paymentTabBar"));
        tabs_->hide();
        tabs_->deleteLater();
        tabs_ = fresh;
        cardColumn->insertWidget(at, tabs_);
    }
}

void PaymentBaseScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Crossing 1200 pixels changes where the tabs sit; the form keeps its place only within a layout.
    if (!built_ || Responsive::isDesktop(this) != wide_)
        rebuild();
}

void PaymentBaseScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!built_)
        rebuild();
}
