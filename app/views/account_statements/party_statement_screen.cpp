/*
 * Builds the account statement page of one supplier or one customer, showing a title, the party's
 * name and its balance. The two factories differ only in the kind they pass, which later picks the
 * balance query. The constructor lays out the widgets with an empty balance label, then starts the
 * load that fills it.
 */
#include "views/account_statements/party_statement_screen.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "services/money/transactions_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

PartyStatementScreen *PartyStatementScreen::supplier(QString supplierId, QString name, bool embedded)
{
    return new PartyStatementScreen(Kind::supplier, std::move(supplierId), std::move(name), embedded);
}

PartyStatementScreen *PartyStatementScreen::customer(QString customerId, QString name, bool embedded)
{
    return new PartyStatementScreen(Kind::customer, std::move(customerId), std::move(name), embedded);
}

PartyStatementScreen::PartyStatementScreen(Kind kind, QString partyId, QString name, bool embedded)
    : kind_(kind), partyId_(std::move(partyId))
{
    setObjectName(QStringLiteral("party_statement_screen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    // The back button pops the navigator, so an embedded page goes without it.
    if (!embedded) {
        auto *bar = new QHBoxLayout;
        auto *back = new QPushButton(tx(u"رجوع", u"Back", u"Geri"), this);
        back->setObjectName(QStringLiteral("party_statement_back"));
        connect(back, &QPushButton::clicked, this, [] { AppNavigator::pop(); });
        bar->addWidget(back);
        bar->addStretch();
        column->addLayout(bar);
    }
    auto *title = new QLabel(tx(u"كشف حساب", u"Account Statement", u"Hesap Ekstresi"), this);
    QFont big = title->font();
    big.setBold(true);
    big.setPixelSize(20);
    title->setFont(big);
    column->addWidget(title);
    auto *nameLabel = new QLabel(name, this);
    nameLabel->setObjectName(QStringLiteral("party_statement_name"));
    column->addWidget(nameLabel);
    balance_ = new QLabel(this);
    balance_->setObjectName(QStringLiteral("party_statement_balance"));
    column->addWidget(balance_);
    column->addStretch();
    // Comes last because a QCoro task runs at once up to its first suspension, and the load writes
    // to balance_.
    startDetached(loadBalance(), this);
}

QCoro::Task<void> PartyStatementScreen::loadBalance()
{
    // The screen can be destroyed while the query is awaited; this pointer then turns null,
    // whereas `this` would dangle.
    QPointer<PartyStatementScreen> self(this);
    if (partyId_.isEmpty())
        co_return;
    // Stays unset when the query throws, so a failure leaves the label blank while a real balance
    // of 0 is still shown.
    std::optional<double> balance;
    try {
        if (kind_ == Kind::customer)
            balance = co_await TransactionsService::getCustomerBalance(partyId_);
        else
            balance = co_await TransactionsService::getSupplierBalance(partyId_);
    } catch (const std::exception &) {
    }
    // Test self before touching any member after the await.
    if (!self || !balance)
        co_return;
    balance_->setText(CurrencyHelper::formatAmount(*balance));
}
