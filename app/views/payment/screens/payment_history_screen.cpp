#include "views/payment/screens/payment_history_screen.h"

#include "bindings/registry.h"
#include "controllers/payment/payment_controller.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "views/payment/screens/refund_screen.h"

#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

PaymentHistoryScreen::PaymentHistoryScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaymentHistoryScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto *top = new QHBoxLayout();
    auto *back = new QToolButton(this);
    back->setArrowType(isArabic() ? Qt::RightArrow : Qt::LeftArrow);
    connect(back, &QToolButton::clicked, this, [] { AppNavigator::pop(); });
    top->addWidget(back);
    top->addWidget(new QLabel(tx(u"سجل الدفعات", u"Payment history", u"Ödeme geçmişi"), this), 1);
    column->addLayout(top);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("paymentList"));
    column->addWidget(list_, 1);
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { openRefund(item->data(Qt::UserRole).toString()); });
    if (Registry::hasInstance() && Registry::instance().isRegistered<PaymentController>()) {
        PaymentController &controller = Registry::instance().get<PaymentController>();
        for (ObservableBase *o : std::initializer_list<ObservableBase *>{&controller.loadedPayments, &controller.customerNames,
                                                                         &controller.supplierNames})
            connect(o, &ObservableBase::changed, this, [this] { render(); });
        startDetached(controller.loadPayments(), this);
    }
    render();
}

void PaymentHistoryScreen::render()
{
    list_->clear();
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<PaymentController>())
        return;
    PaymentController &controller = Registry::instance().get<PaymentController>();
    const auto customers = controller.customerNames.get();
    const auto suppliers = controller.supplierNames.get();
    for (const Payment &p : controller.loadedPayments.get()) {
        const QString party = p.customerId ? customers.value(*p.customerId) : suppliers.value(p.supplierId.value_or(QString()));
        auto *item = new QListWidgetItem(QStringLiteral("%1  ·  %2  ·  %3  ·  %4  ·  %5")
                                             .arg(p.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")), party,
                                                  p.paymentType, p.direction.value_or(QString()),
                                                  CurrencyHelper::formatAmount(p.amount)),
                                         list_);
        item->setData(Qt::UserRole, p.id);
    }
}

void PaymentHistoryScreen::openRefund(const QString &paymentId)
{
    startDetached([](QString id) -> QCoro::Task<void> { co_await NavigationRoutes::jump(new RefundScreen(id)); }(paymentId));
}
