/*
 * Writes the JSON texts that payments keep for cash, cheques and bank transfers. The ordered JSON
 * type keeps keys in the order they are assigned, so the sequence of statements here is the stored
 * format: moving a line changes the text. Amounts go in as doubles, which is why a whole number
 * still gets its decimal part.
 */
#include "models/payment/payment_json.h"

#include "core/utils/json_qt.h"

namespace {

using Json = nlohmann::ordered_json;

bool hasText(const std::optional<QString> &value)
{
    return value && !value->trimmed().isEmpty();
}

// The blank test trims, but the value is written untrimmed; a value of blanks leaves the key out
// altogether.
void putIfText(Json &object, const char *key, const std::optional<QString> &value)
{
    if (hasText(value))
        object[key] = *value;
}

} // namespace

QString PaymentJson::cashData(double amount, double discount)
{
    Json j = Json::object();
    j["amount"] = amount;
    j["discount"] = discount;
    return JsonQt::dump(j);
}

QString PaymentJson::bankCheckData(const Check &check)
{
    Json j = Json::object();
    j["check_number"] = check.checkNumber;
    j["check_date"] = check.checkDate;
    j["check_holder_name"] = check.holderName;
    j["bank_name"] = check.bankName;
    j["amount"] = check.amount;
    j["discount"] = check.discount;
    j["check_direction"] = check.outgoing ? "outgoing" : "incoming";
    putIfText(j, "organization_bank_id", check.organizationBankId);
    return JsonQt::dump(j);
}

QString PaymentJson::bankTransferData(const Transfer &t, TransferOrder order)
{
    Json j = Json::object();
    j["bank_number"] = t.bankNumber;
    j["transfer_bank"] = t.transferBank;
    // The branches write the same data in different orders. The form puts date and amounts before
    // the bank ids and the receiving id first; the sale puts the ids before the date and the
    // transferring id first.
    if (order == TransferOrder::PaymentForm) {
        j["transfer_date"] = t.transferDate;
        j["amount"] = t.amount;
        j["discount"] = t.discount;
        // Left out only when unset: an empty name that is set is still written, unlike the ids
        // below, which need visible text.
        if (t.receivingBank)
            j["receiving_bank"] = *t.receivingBank;
        putIfText(j, "receiving_organization_bank_id", t.receivingOrganizationBankId);
        putIfText(j, "transfer_organization_bank_id", t.transferOrganizationBankId);
    } else {
        j["receiving_bank"] = t.receivingBank.value_or(QString());
        putIfText(j, "transfer_organization_bank_id", t.transferOrganizationBankId);
        putIfText(j, "receiving_organization_bank_id", t.receivingOrganizationBankId);
        j["transfer_date"] = t.transferDate;
        j["amount"] = t.amount;
        j["discount"] = t.discount;
    }
    // The key appears only for true, so a reader has to take its absence as false.
    if (t.isVisa)
        j["is_visa"] = true;
    return JsonQt::dump(j);
}
