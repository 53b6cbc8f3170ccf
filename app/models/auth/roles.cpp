/*
 * Converts one membership between JSON and Roles and holds the rule for reading its permissions.
 * Amounts go through number, which throws on text that is not numeric; a nested organization is
 * read by its own type. On writing, the core fields appear as null when empty, while organization,
 * permissions and the student fields are left out.
 */
#include "models/auth/roles.h"

#include "core/utils/json_qt.h"
#include "models/auth/json_fields.h"

using namespace JsonFields;

std::optional<QStringList> Roles::readPermissions(const Json &value)
{
    // Entries that are not texts are converted to their text form rather than dropped, so the
    // result has as many entries as the list.
    auto fromList = [](const Json &list) {
        QStringList out;
        for (const auto &e : list)
            out << JsonQt::textForm(e);
        return out;
    };
    if (value.is_array())
        return fromList(value);
    // The list may also arrive encoded as text: "[\"a\",\"b\"]" gives two entries. Text that
    // decodes to an object, or does not decode, gives nothing, while "[]" gives an empty list.
    if (value.is_string() && !value.get<std::string>().empty()) {
        const auto decoded = JsonQt::parse(QByteArray::fromStdString(value.get<std::string>()));
        if (decoded && decoded->is_array())
            return fromList(*decoded);
    }
    return std::nullopt;
}

Roles Roles::fromJson(const Json &json)
{
    requireMap(json, "Roles");
    Roles r;
    r.id = text(json, "id");
    r.name = text(json, "name");
    r.type = text(json, "type");
    r.salaryAmount = number(json, "salary_amount");
    r.balance = number(json, "balance");
    r.maxBalanceLimit = number(json, "max_balance_limit");
    // This field is a whole number, not a flag. A numeric text such as "2" gives 2, while a
    // boolean, a null or a text such as "yes" leaves it as nothing without an error.
    if (const auto active = json.find("is_active"); active != json.end() && !active->is_null() && !active->is_boolean()) {
        bool ok = false;
        const int v = JsonQt::textForm(*active).trimmed().toInt(&ok);
        if (ok)
            r.isActive = v;
    }
    // Times read with text are written back as received. Those read with dateTime are parsed,
    // shifted to local time and written in that form, and an unreadable one becomes nothing.
    r.lastTransactionAt = text(json, "last_transaction_at");
    r.lastPaymentAt = text(json, "last_payment_at");
    r.lastPaymentAmount = number(json, "last_payment_amount");
    r.totalBalance = number(json, "total_balance");
    r.suspendedAt = dateTime(json, "suspended_at");
    r.suspendedBy = dateTime(json, "suspended_by");
    r.createdAt = text(json, "created_at");
    r.updatedAt = text(json, "updated_at");
    r.deletedAt = dateTime(json, "deleted_at");
    if (const Json *org = nestedMap(json, "organization"))
        r.organization = Organization::fromJson(*org);
    if (const auto perms = json.find("permissions"); perms != json.end())
        r.permissions = readPermissions(*perms);
    r.studentStatus = text(json, "student_status");
    r.rejectionReason = text(json, "rejection_reason");
    r.cardImage = text(json, "card_image");
    r.university = text(json, "university");
    r.studentNumber = text(json, "student_number");
    return r;
}

Roles::Json Roles::toJson() const
{
    Json j = Json::object();
    j["id"] = ofText(id);
    j["name"] = ofText(name);
    j["type"] = ofText(type);
    j["salary_amount"] = ofNumber(salaryAmount);
    j["balance"] = ofNumber(balance);
    j["max_balance_limit"] = ofNumber(maxBalanceLimit);
    j["is_active"] = isActive ? Json(*isActive) : Json(nullptr);
    j["last_transaction_at"] = ofText(lastTransactionAt);
    j["last_payment_at"] = ofText(lastPaymentAt);
    j["last_payment_amount"] = ofNumber(lastPaymentAmount);
    j["total_balance"] = ofNumber(totalBalance);
    j["suspended_at"] = ofDateTime(suspendedAt);
    j["suspended_by"] = ofDateTime(suspendedBy);
    j["created_at"] = ofText(createdAt);
    j["updated_at"] = ofText(updatedAt);
    j["deleted_at"] = ofDateTime(deletedAt);
    if (organization)
        j["organization"] = organization->toJson();
    // An empty list is written as an empty array and nothing leaves the key out, so the difference
    // between the two survives a round trip.
    if (permissions) {
        Json list = Json::array();
        for (const QString &p : *permissions)
            list.push_back(p.toStdString());
        j["permissions"] = list;
    }
    // From here on a key is written only when its field has a value, so a null that was read is
    // not written back.
    if (studentStatus)
        j["student_status"] = ofText(studentStatus);
    if (rejectionReason)
        j["rejection_reason"] = ofText(rejectionReason);
    if (cardImage)
        j["card_image"] = ofText(cardImage);
    if (university)
        j["university"] = ofText(university);
    if (studentNumber)
        j["student_number"] = ofText(studentNumber);
    return j;
}
