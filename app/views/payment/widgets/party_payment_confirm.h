#pragma once

#include "core/widgets/app_confirm_dialog.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

class QWidget;

enum class PaymentParty { customer, supplier };

// Asked by the customer and supplier payment forms before they write a payment: refuses amounts
// beyond the limit, lets small plain payments pass, asks to confirm large, discounted or back-dated
// ones, and warns when the payment is more than the party's open balance. Writes nothing.
class PartyPaymentConfirm {
public:
    PartyPaymentConfirm() = delete;

    // The question to ask, when one is to be asked.
    struct Prompt {
        ConfirmKind kind = ConfirmKind::warning;
        QString title;
        ConfirmDialogArgs args;
    };
    struct Decision {
        bool refused = false;          // out of the limits: no, with no dialog
        std::optional<Prompt> prompt;  // none and not refused: yes, with no dialog
    };
    static Decision decide(const std::optional<QDateTime> &paymentDate, std::optional<double> currentBalance,
                           PaymentParty party, const QString &partyName, double amount, double discount);

    static QCoro::Task<bool> mayProceed(QWidget *context, std::optional<QDateTime> paymentDate,
                                        std::optional<double> currentBalance, PaymentParty party, QString partyName,
                                        double amount, double discount);
};
