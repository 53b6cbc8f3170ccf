/*
 * Decides whether a party payment may go ahead, needs a question or is refused. decide() works
 * this out from its arguments and the interface language without showing anything, and
 * mayProceed() turns the outcome into a yes or no, opening the dialog when there is a question. An
 * over-payment takes its own branch with a danger prompt; what remains is either let through or
 * gets a plain warning prompt.
 */
#include "views/payment/widgets/party_payment_confirm.h"

#include "core/localization/app_language.h"
#include "core/utils/party_amount_limit.h"

#include <cmath>

namespace {

// Half of the smallest step at two decimals: differences up to this size are taken as rounding
// noise and not as debt or over-payment.
constexpr double kTolerance = 0.005;
// The limit is exclusive: 199.99 can pass without a question, 200 cannot.
constexpr double kPlainPaymentBelow = 200;

QString fixed2(double value)
{
    return QString::number(value, 'f', 2);
}

QString day(const QDateTime &date)
{
    return date.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The over-payment texts exist in Arabic and English; a Turkish interface shows the English ones.
QString arOrEn(QStringView ar, QStringView en)
{
    return isArabic() ? ar.toString() : en.toString();
}

} // namespace

PartyPaymentConfirm::Decision PartyPaymentConfirm::decide(const std::optional<QDateTime> &paymentDate,
                                                          std::optional<double> currentBalance, PaymentParty party,
                                                          const QString &partyName, double amount, double discount)
{
    Decision decision;
    // Amount and discount are each held to the limit before any sum or text is made of them.
    if (!PartyAmountLimit::fits(amount) || !PartyAmountLimit::fits(discount)) {
        decision.refused = true;
        return decision;
    }
    const bool customer = party == PaymentParty::customer;
    std::optional<double> excess;
    // An excess needs a known, finite, positive balance. With none, or with nothing owed, excess
    // stays empty and only the plain rules below apply.
    if (currentBalance && std::isfinite(*currentBalance) && *currentBalance > kTolerance) {
        // The discount settles debt too, so it counts: a balance of 300 with 290 paid and 20 off
        // is over by 10.
        const double over = amount + discount - *currentBalance;
        if (over > kTolerance)
            excess = over;
    }
    const QString partyLabel = tx(u"الطرف", u"Party", u"Taraf");
    const QString discountLabel = tx(u"الخصم", u"Discount", u"İndirim");
    const QString dateLabel = tx(u"تاريخ الدفع", u"Payment Date", u"Ödeme Tarihi");

    if (!excess) {
        // All three conditions must hold for a silent yes: 50 without discount or date passes, 50
        // with a discount of 5 asks.
        if (amount < kPlainPaymentBelow && !(discount > 0) && !paymentDate)
            return decision;
        Prompt prompt;
        prompt.kind = ConfirmKind::warning;
        prompt.title = customer ? tx(u"تأكيد قبض الدفعة", u"Confirm debt collection", u"Tahsilatı onayla")
                                : tx(u"تأكيد تسديد المورد", u"Confirm supplier payment", u"Tedarikçi ödemesini onayla");
        prompt.args.details << ConfirmDetail{partyLabel, partyName}
                            << ConfirmDetail{tx(u"المبلغ", u"Amount", u"Tutar"), fixed2(amount)};
        if (discount > 0)
            prompt.args.details << ConfirmDetail{discountLabel, fixed2(discount)};
        if (paymentDate)
            prompt.args.details << ConfirmDetail{dateLabel, day(*paymentDate)};
        decision.prompt = std::move(prompt);
        return decision;
    }

    // excess is set only where currentBalance was found to hold a value, so the dereference is
    // valid on this branch.
    const double balance = *currentBalance;
    const QString balanceText = PartyAmountLimit::formatGrouped(balance);
    const QString amountText = PartyAmountLimit::formatGrouped(amount);
    const QString excessText = PartyAmountLimit::formatGrouped(*excess);
    Prompt prompt;
    prompt.kind = ConfirmKind::danger;
    if (customer) {
        prompt.title = arOrEn(u"المبلغ أكبر من دين الزبون", u"The amount is more than the customer's debt");
        prompt.args.message = arOrEn(u"الدين ", u"Debt ") + balanceText +
            arOrEn(u" — المبلغ المدخل ", u" — amount entered ") + amountText + arOrEn(u". هل أنت متأكد؟", u". Are you sure?");
        prompt.args.warningNote = arOrEn(u"سيُسجَّل الفرق (", u"The difference (") + excessText +
            arOrEn(u") رصيداً دائناً لصالح الزبون.", u") will be recorded as a credit balance in the customer's favour.");
    } else {
        prompt.title = arOrEn(u"المبلغ أكبر من المستحق للمورد", u"The amount is more than what is owed to the supplier");
        prompt.args.message = arOrEn(u"المستحق للمورد ", u"Owed to the supplier ") + balanceText +
            arOrEn(u" — المبلغ المدخل ", u" — amount entered ") + amountText + arOrEn(u". هل أنت متأكد؟", u". Are you sure?");
        prompt.args.warningNote = arOrEn(u"سيُسجَّل الفرق (", u"The difference (") + excessText +
            arOrEn(u") رصيداً لك عند المورد.", u") will be recorded as a balance the supplier owes you.");
    }
    prompt.args.details << ConfirmDetail{partyLabel, partyName}
                        << ConfirmDetail{tx(u"الرصيد الحالي", u"Current Balance", u"Mevcut Bakiye"), balanceText}
                        << ConfirmDetail{tx(u"الدفعة", u"Payment", u"Ödeme"), amountText, true};
    if (discount > 0)
        prompt.args.details << ConfirmDetail{discountLabel, PartyAmountLimit::formatGrouped(discount)};
    // Negative on this branch: 300 - 290 - 20 is -10, the difference the warning note speaks of.
    prompt.args.details << ConfirmDetail{tx(u"المتبقي", u"Remaining", u"Kalan"),
                                         PartyAmountLimit::formatGrouped(balance - amount - discount), true};
    if (paymentDate)
        prompt.args.details << ConfirmDetail{dateLabel, day(*paymentDate)};
    decision.prompt = std::move(prompt);
    return decision;
}

// Parameters come by value so that they live in the coroutine while the dialog is open.
QCoro::Task<bool> PartyPaymentConfirm::mayProceed(QWidget *context, std::optional<QDateTime> paymentDate,
                                                  std::optional<double> currentBalance, PaymentParty party,
                                                  QString partyName, double amount, double discount)
{
    Decision decision = decide(paymentDate, currentBalance, party, partyName, amount, discount);
    // Checked before the prompt, because a refused decision carries no prompt and would otherwise
    // count as a yes.
    if (decision.refused)
        co_return false;
    if (!decision.prompt)
        co_return true;
    co_return co_await AppConfirmDialog::show(context, decision.prompt->kind, decision.prompt->title,
                                              decision.prompt->args);
}
