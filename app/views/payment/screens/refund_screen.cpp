#include "views/payment/screens/refund_screen.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/my_text_field.h"
#include "views/payment/screens/refund_screen_state.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RefundScreen::RefundScreen(std::optional<QString> paymentId, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RefundScreen"));
    state_ = new RefundScreenState(std::move(paymentId), this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    title_ = new QLabel(tx(u"مردود الدفع", u"Payment yield", u"Ödeme getirisi"), this);
    QFont f = title_->font();
    f.setBold(true);
    f.setPixelSize(18);
    title_->setFont(f);
    column->addWidget(title_);
    body_ = new QLabel(this);
    body_->setObjectName(QStringLiteral("refundDetails"));
    body_->setWordWrap(true);
    column->addWidget(body_);

    LabeledTextField::Args a;
    a.label = QStringLiteral("Payout amount");
    a.hint = a.label;
    a.keyboardType = TextKeyboard::decimal;
    a.suffixText = CurrencyHelper::suffixText().value_or(QString());
    a.validator = [this](const QString &text) { return state_->validateAmount(text); };
    amount_ = new LabeledTextField(a, this);
    amount_->setObjectName(QStringLiteral("refundAmountField"));
    column->addWidget(amount_);
    LabeledTextField::Args n;
    n.label = QStringLiteral("Notes (optional") + QLatin1Char(')');
    n.keyboardType = TextKeyboard::multiline;
    n.maxLines = 3;
    notes_ = new LabeledTextField(n, this);
    notes_->setObjectName(QStringLiteral("refundNotesField"));
    column->addWidget(notes_);
    create_ = new QPushButton(QStringLiteral("Create returns"), this);
    create_->setObjectName(QStringLiteral("createRefundButton"));
    connect(create_, &QPushButton::clicked, this, [this] {
        if (amount_->validate())
            return;
        startDetached(state_->_processRefund(this, amount_->field()->text(), notes_->field()->text()), this);
    });
    column->addWidget(create_);
    column->addStretch(1);

    connect(state_, &RefundScreenState::changed, this, [this] { render(); });
    connect(state_, &RefundScreenState::amountProposed, this, [this](const QString &text) { amount_->field()->setText(text); });
    render();
    state_->start();
}

void RefundScreen::render()
{
    const bool form = !state_->loading && !state_->errorText && state_->payment;
    amount_->setVisible(form);
    notes_->setVisible(form);
    create_->setVisible(form);
    create_->setEnabled(!state_->isProcessing);
    if (state_->loading) {
        body_->setText(QStringLiteral("…"));
    } else if (state_->errorText) {
        body_->setText(QStringLiteral("⚠ ") + *state_->errorText);
    } else if (!state_->payment) {
        body_->setText(QStringLiteral("Please select a payment for return"));
    } else {
        const auto &p = *state_->payment;
        QStringList lines{QStringLiteral("Original payment details"), p.id};
        const std::optional<QString> party = state_->customerName ? state_->customerName : state_->supplierName;
        if (party)
            lines << *party;
        lines << CurrencyHelper::formatAmount(p.amount);
        if (p.discount.value_or(0) > 0)
            lines << CurrencyHelper::formatAmount(*p.discount);
        lines << CurrencyHelper::formatAmount(state_->netAmount()) << p.paymentType << p.direction.value_or(QString())
              << p.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")) << p.notes.value_or(QString());
        body_->setText(lines.join(QLatin1Char('\n')));
    }
}
