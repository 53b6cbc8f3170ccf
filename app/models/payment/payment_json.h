#pragma once

#include <QString>

#include <optional>

// The JSON text of the three details columns of `payments`. Keys come in a fixed order, numbers are
// always written as decimals (a whole amount as 50.0), and optional keys only when they carry a value.
class PaymentJson {
public:
    PaymentJson() = delete;

    // cash_data: "amount", "discount".
    static QString cashData(double amount, double discount);

    // bank_check_data.
    struct Check {
        QString checkNumber;
        QString checkDate;
        QString holderName;
        QString bankName;
        double amount = 0;
        double discount = 0;
        bool outgoing = false; // a supplier payment; else a cheque received from a customer
        std::optional<QString> organizationBankId; // written when not blank
    };
    static QString bankCheckData(const Check &check);

    // bank_transfer_data, written by the payment forms and by the sale and return save in their own
    // key orders.
    struct Transfer {
        QString bankNumber;
        QString transferBank;
        QString transferDate;
        double amount = 0;
        double discount = 0;
        std::optional<QString> receivingBank; // forms: customer payments only; the sale: always
        std::optional<QString> receivingOrganizationBankId;
        std::optional<QString> transferOrganizationBankId;
        bool isVisa = false;
    };
    enum class TransferOrder { PaymentForm, Sale };
    static QString bankTransferData(const Transfer &transfer, TransferOrder order);

};
