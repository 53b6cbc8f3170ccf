/*
 * Reads and writes a pharmacy record and the manager nested in it. Fields go through the
 * JsonFields readers, so a missing or null key becomes nothing, while a record or manager that is
 * not an object throws. Writing gives null for most empty fields but leaves out features and
 * students_enabled.
 */
#include "models/auth/organization.h"

#include "models/auth/json_fields.h"

using namespace JsonFields;

OrganizationManager OrganizationManager::fromJson(const Json &json)
{
    requireMap(json, "OrganizationManager");
    OrganizationManager m;
    m.id = text(json, "id");
    m.name = text(json, "name");
    m.email = text(json, "email");
    m.idNumber = text(json, "id_number");
    m.address = text(json, "address");
    m.photo = text(json, "photo");
    // The number 1 or the text "true" is accepted here, but ofFlag writes a plain boolean, so the
    // stored form can change on a round trip.
    m.isActive = flag(json, "is_active");
    return m;
}

OrganizationManager::Json OrganizationManager::toJson() const
{
    Json j = Json::object();
    j["id"] = ofText(id);
    j["name"] = ofText(name);
    j["email"] = ofText(email);
    j["id_number"] = ofText(idNumber);
    j["address"] = ofText(address);
    j["photo"] = ofText(photo);
    j["is_active"] = ofFlag(isActive);
    return j;
}

Organization Organization::fromJson(const Json &json)
{
    requireMap(json, "Organization");
    Organization o;
    o.id = text(json, "id");
    o.name = text(json, "name");
    o.address = text(json, "address");
    o.phoneNum = text(json, "phone_num");
    o.logo = text(json, "logo");
    o.isActive = flag(json, "is_active");
    o.fastSailingProducts = text(json, "fast_sailing_products");
    if (const Json *m = nestedMap(json, "manager"))
        o.manager = OrganizationManager::fromJson(*m);
    o.createdAt = dateTime(json, "created_at");
    o.updatedAt = dateTime(json, "updated_at");
    const auto features = json.find("features");
    // Features of another type, such as a list, are dropped without an error, where nestedMap
    // would throw. An object is copied whole, so keys unknown to this code survive.
    if (features != json.end() && features->is_object())
        o.features = *features;
    if (json.contains("students_enabled"))
        o.studentsEnabled = flag(json, "students_enabled");
    return o;
}

Organization::Json Organization::toJson() const
{
    Json j = Json::object();
    j["id"] = ofText(id);
    j["name"] = ofText(name);
    j["address"] = ofText(address);
    j["phone_num"] = ofText(phoneNum);
    j["logo"] = ofText(logo);
    j["is_active"] = ofFlag(isActive);
    j["fast_sailing_products"] = ofText(fastSailingProducts);
    j["manager"] = manager ? manager->toJson() : Json(nullptr);
    j["created_at"] = ofDateTime(createdAt);
    j["updated_at"] = ofDateTime(updatedAt);
    if (features)
        j["features"] = *features;
    // A null or unreadable flag was read as nothing, so its key disappears on writing.
    if (studentsEnabled)
        j["students_enabled"] = *studentsEnabled;
    return j;
}
