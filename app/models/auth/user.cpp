/*
 * Builds a User from two sources and writes it in the JSON form. fromJson reads the account record
 * with its country, setting and roles, while fromMap reads a flat local row and leaves those
 * three, emailVerified and mustChangePassword as nothing. toJson mirrors the keys of fromJson, not
 * the column names of the row. Neither reader fills pendingRow, and toJson does not write it.
 */
#include "models/auth/user.h"

#include "core/utils/json_qt.h"
#include "models/auth/json_fields.h"

using namespace JsonFields;

UserSetting UserSetting::fromJson(const Json &json)
{
    requireMap(json, "UserSetting");
    UserSetting s;
    // A number or a numeric text such as "15" is accepted, but "15%" throws, and that fails the
    // whole user when the setting is nested in one.
    s.taxPercentage = number(json, "tax_percentage");
    return s;
}

UserSetting::Json UserSetting::toJson() const
{
    Json j = Json::object();
    j["tax_percentage"] = ofNumber(taxPercentage);
    return j;
}

UserCountry UserCountry::fromJson(const Json &json)
{
    requireMap(json, "UserCountry");
    UserCountry c;
    c.id = text(json, "id");
    c.name = text(json, "name");
    c.isoCode = text(json, "iso_code");
    c.isoCode2 = text(json, "iso_code_2");
    c.phoneCode = text(json, "phone_code");
    c.currency = text(json, "currency");
    c.icon = text(json, "icon");
    c.taxPercentage = number(json, "tax_percentage");
    c.createdAt = text(json, "created_at");
    return c;
}

UserCountry::Json UserCountry::toJson() const
{
    Json j = Json::object();
    j["id"] = ofText(id);
    j["name"] = ofText(name);
    j["iso_code"] = ofText(isoCode);
    j["iso_code_2"] = ofText(isoCode2);
    j["phone_code"] = ofText(phoneCode);
    j["currency"] = ofText(currency);
    j["icon"] = ofText(icon);
    j["tax_percentage"] = ofNumber(taxPercentage);
    j["created_at"] = ofText(createdAt);
    return j;
}

User User::fromJson(const Json &json)
{
    requireMap(json, "User");
    User u;
    u.id = text(json, "id");
    u.idNumber = text(json, "id_number");
    u.name = text(json, "name");
    u.email = text(json, "email");
    u.birthDate = dateTime(json, "birth_date");
    // Both balances stay text, so content that is not numeric does not throw here, unlike the tax
    // percentage, which goes through number.
    u.balance = text(json, "balance");
    u.maxBalance = text(json, "max_balance");
    u.address = text(json, "address");
    u.photo = text(json, "photo");
    u.status = text(json, "status");
    u.isActive = flag(json, "is_active");
    u.emailVerified = flag(json, "email_verified");
    u.mustChangePassword = flag(json, "must_change_password");
    u.createdAt = dateTime(json, "created_at");
    u.updatedAt = dateTime(json, "updated_at");
    if (const Json *c = nestedMap(json, "country"))
        u.country = UserCountry::fromJson(*c);
    if (const Json *s = nestedMap(json, "setting"))
        u.setting = UserSetting::fromJson(*s);
    // Roles that are missing, null or not a list leave the field as nothing, while an empty list
    // gives an empty list.
    if (const auto roles = json.find("roles"); roles != json.end() && roles->is_array()) {
        QList<Roles> list;
        for (const auto &e : *roles) {
            // One bad entry rejects the whole user, so a membership is never silently lost from
            // the list.
            if (!e.is_object())
                throw RecordFormatError("every role must be a map");
            list.append(Roles::fromJson(e));
        }
        u.roles = list;
    }
    return u;
}

User User::fromMap(const QVariantMap &row)
{
    // The row becomes JSON first so that the same key readers, with their handling of nulls, serve
    // both sources.
    const Json j = JsonQt::fromVariant(row);
    User u;
    u.id = text(j, "user_id");
    // A row with both columns takes user_id; id is used only when user_id is missing or null.
    if (!u.id)
        u.id = text(j, "id");
    u.idNumber = text(j, "id_number");
    u.name = text(j, "name");
    u.email = text(j, "email");
    u.balance = text(j, "balance");
    u.maxBalance = text(j, "max_balance");
    u.address = text(j, "address");
    u.photo = text(j, "photo");
    u.status = text(j, "status");
    // The row names this column dob, while the JSON form uses birth_date.
    u.birthDate = dateTime(j, "dob");
    // Stricter than flag: only true or the number 1 counts as active, so 2 or a text gives false.
    // A missing or null column stays nothing.
    if (const auto active = j.find("is_active"); active != j.end() && !active->is_null())
        u.isActive = (active->is_boolean() && active->get<bool>()) || (active->is_number() && active->get<double>() == 1.0);
    u.createdAt = dateTime(j, "created_at");
    u.updatedAt = dateTime(j, "updated_at");
    return u;
}

User::Json User::toJson() const
{
    Json j = Json::object();
    j["id"] = ofText(id);
    j["id_number"] = ofText(idNumber);
    j["name"] = ofText(name);
    j["email"] = ofText(email);
    j["birth_date"] = ofDateTime(birthDate);
    j["balance"] = ofText(balance);
    j["max_balance"] = ofText(maxBalance);
    j["address"] = ofText(address);
    j["photo"] = ofText(photo);
    j["status"] = ofText(status);
    j["is_active"] = ofFlag(isActive);
    j["email_verified"] = ofFlag(emailVerified);
    j["must_change_password"] = ofFlag(mustChangePassword);
    j["created_at"] = ofDateTime(createdAt);
    j["updated_at"] = ofDateTime(updatedAt);
    // The nested records are left out when absent, not written as null like the fields above. An
    // empty role list is still written, as an empty array.
    if (country)
        j["country"] = country->toJson();
    if (setting)
        j["setting"] = setting->toJson();
    if (roles) {
        Json list = Json::array();
        for (const Roles &r : *roles)
            list.push_back(r.toJson());
        j["roles"] = list;
    }
    return j;
}
