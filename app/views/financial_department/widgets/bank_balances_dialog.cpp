/*
 * Reads the bank balances of the current organization and then shows them in a modal card, one
 * line per bank. The read comes first, so the card appears complete and without a loading state.
 * The caller's task ends when the modal call does, or earlier if the context widget is gone after
 * the read.
 */
#include "views/financial_department/widgets/bank_balances_dialog.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/styles/dark_mode.h"
#include "core/widgets/modal_layer.h"
#include "services/money/banks_service.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

// The flag todayOnly goes to the service with the read and also picks the title, so heading and
// figures match.
QCoro::Task<void> showBankBalancesDialog(QWidget *context, bool todayOnly)
{
    // The context can be destroyed while the balances are read; the guard turns null then, and no
    // card is built.
    QPointer<QWidget> guard(context);
    BanksService banks;
    const Result<QList<BankBalance>> balances =
        co_await banks.getBankBalances(currentOrganizationIdFromCache(), todayOnly);
    if (!guard)
        co_return;
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("bank_balances_dialog"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#bank_balances_dialog { background: %1; border-radius: 16px; }")
                            .arg(isDarkMode() ? QStringLiteral("#181D25") : QStringLiteral("white")));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(todayOnly ? tx(u"أرصدة البنوك اليوم", u"Bank balances today", u"Bugünkü banka bakiyeleri")
                                       : tx(u"أرصدة البنوك", u"Bank balances", u"Banka bakiyeleri"),
                             card);
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(16);
    title->setFont(f);
    top->addWidget(title, 1);
    auto *close = new QToolButton(card);
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    QObject::connect(close, &QToolButton::clicked, card, [card] { ModalLayer::close(card); });
    top->addWidget(close);
    column->addLayout(top);
    // The left side is tested first, so value() is read only from a result that holds a list.
    if (balances.isLeft() || balances.value().isEmpty()) {
        column->addWidget(new QLabel(tx(u"لا توجد بنوك", u"No banks", u"Banka yok"), card));
    } else {
        for (const BankBalance &b : balances.value()) {
            auto *line = new QHBoxLayout;
            // The account's own label is preferred; the bank's title is used when no label is set.
            line->addWidget(new QLabel(b.bank.label.value_or(b.bank.title), card), 1);
            auto *value = new QLabel(CurrencyHelper::formatAmount(b.balance), card);
            value->setObjectName(QStringLiteral("bank_balance_") + b.bank.id);
            line->addWidget(value);
            column->addLayout(line);
        }
    }
    ModalLayer::Options options;
    options.maxWidth = 440;
    options.margins = QMargins(16, 24, 16, 24);
    co_await ModalLayer::open(guard, card, options);
}
