/*
 * Turns the home feed's JSON into plain value records. AdsHomeResponseModel::fromJson() unwraps
 * the "data" object and AdsHomeDataModel::fromJson() splits it into lists, whose items are built
 * by their own fromJson(). Fields are fetched with member(), which yields a shared null for
 * whatever is absent, and converted by asString(), asInt(), asBool() or parseNestedStringList(),
 * which turn that null into an empty text, 0, false or an empty list.
 */
#include "models/ads/ads_home_models.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AdsJson {

namespace {
// Static because member() returns a reference to it, which would dangle if the null were a local
// value.
const Json &nullJson()
{
    static const Json null;
    return null;
}

// Keeps the order of the list: an object, a null and a 5 give one record. A value that is no list
// gives an empty one.
template <typename Item>
QList<Item> mapList(const Json &value)
{
    QList<Item> out;
    if (!value.is_array())
        return out;
    for (const Json &item : value)
        if (item.is_object())
            out << Item::fromJson(item);
    return out;
}

// Accepts a single object as a list of one, as the feed may carry one questionnaire or several.
QList<AdsQuestionnaireModel> mapQuestionnaires(const Json &value)
{
    if (value.is_array())
        return mapList<AdsQuestionnaireModel>(value);
    if (value.is_object())
        return {AdsQuestionnaireModel::fromJson(value)};
    return {};
}

// The result is an array in every case, so the caller can loop over it unchecked. The text "[1,2]"
// becomes an array of two, while text that encodes an object gives an empty one.
Json decodePossiblyEncodedList(const Json &value)
{
    if (value.is_array())
        return value;
    if (!value.is_string())
        return Json::array();
    const std::string &text = value.get_ref<const std::string &>();
    if (QString::fromStdString(text).trimmed().isEmpty())
        return Json::array();
    // With false as the third argument, unparsable text gives a discarded value instead of an
    // exception, and that value is not an array.
    Json decoded = Json::parse(text, nullptr, false);
    return decoded.is_array() ? decoded : Json::array();
}
} // namespace

// Null gives a null QString, which also counts as empty, so callers need only test isEmpty().
QString asString(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).trimmed();
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Signed and unsigned integers are read apart, since an unsigned value above the qint64 range
    // would turn negative if read as signed.
    if (value.is_number_integer())
        return value.is_number_unsigned() ? QString::number(value.get<quint64>()) : QString::number(value.get<qint64>());
    if (value.is_number_float()) {
        // 5.0 gives "5.0", while 1e20 is past the limit for plain notation and gives "1e+20".
        const double d = value.get<double>();
        // Whole numbers keep a ".0", as a number's usual text form does.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(d, 'f', 1);
        // 17 significant digits are enough to tell any two doubles apart, at the price of 0.1
        // reading "0.10000000000000001".
        return QString::number(d, 'g', 17);
    }
    // Lists and objects end up here and give their compact JSON text.
    return QString::fromStdString(value.dump()).trimmed();
}

qint64 asInt(const Json &value)
{
    // Unsigned values above the largest qint64 are capped to it rather than wrapping to a negative
    // number.
    if (value.is_number_integer())
        return value.is_number_unsigned() ? qint64(std::min<quint64>(value.get<quint64>(), quint64(std::numeric_limits<qint64>::max())))
                                          : value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return 0;
        // Cuts towards zero, so -2.7 gives -2. The clamp comes before the cast because converting
        // a double outside the integer's range is undefined.
        return qint64(std::clamp(std::trunc(d), -9.2e18, 9.2e18));
    }
    const QString text = asString(value);
    bool ok = false;
    // The whole text must be an integer: " 42 " gives 42, but "4.5" gives 0. Booleans arrive here
    // as "true" or "false" and give 0 as well.
    const qint64 n = text.toLongLong(&ok);
    return ok ? n : 0;
}

// Any number but 0 is true. Of texts only "true", in any case, and "1" are, so "yes" and "2" give
// false, as do null, lists and objects.
bool asBool(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("1");
    }
    return false;
}

// The reference points into the object passed in, or to the shared null, so that object must
// outlive its use.
const Json &member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullJson();
    auto it = object.find(key);
    return it == object.end() ? nullJson() : *it;
}

// With itemKey "location", the list ["North ", {"location": "South"}, 7] gives "North" and
// "South": the number is neither text nor object and is dropped.
QStringList parseNestedStringList(const Json &value, const char *itemKey)
{
    QStringList out;
    for (const Json &item : decodePossiblyEncodedList(value)) {
        QString text;
        if (item.is_string())
            text = QString::fromStdString(item.get<std::string>()).trimmed();
        else if (item.is_object())
            text = asString(member(item, itemKey));
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

} // namespace AdsJson

using namespace AdsJson;

AdsQuestionOptionModel AdsQuestionOptionModel::fromJson(const Json &json)
{
    // Filled by position, so the values must follow the order in which the struct declares its
    // members.
    return {asString(member(json, "id")), asString(member(json, "content")), asInt(member(json, "order"))};
}

AdsQuestionnaireModel AdsQuestionnaireModel::fromJson(const Json &json)
{
    AdsQuestionnaireModel q;
    q.id = asString(member(json, "id"));
    q.question = asString(member(json, "question"));
    q.status = asBool(member(json, "status"));
    q.hasVoted = asBool(member(json, "has_voted"));
    q.votedOptionId = asString(member(json, "voted_option_id"));
    q.totalVotes = asInt(member(json, "total_votes"));
    q.startDate = asString(member(json, "start_date"));
    q.endDate = asString(member(json, "end_date"));
    q.createdAt = asString(member(json, "created_at"));
    q.options = mapList<AdsQuestionOptionModel>(member(json, "options"));
    // The stable sort leaves options of equal order as they were sent, including those without an
    // order, which all read as 0.
    std::stable_sort(q.options.begin(), q.options.end(),
                     [](const AdsQuestionOptionModel &a, const AdsQuestionOptionModel &b) { return a.order < b.order; });
    return q;
}

// Changes a copy and leaves this record as it was; the question, dates and options carry over.
AdsQuestionnaireModel AdsQuestionnaireModel::copyWith(const QString &voted, qint64 votes) const
{
    AdsQuestionnaireModel q = *this;
    q.hasVoted = true;
    q.votedOptionId = voted;
    q.totalVotes = votes;
    return q;
}

AdsDoctorModel AdsDoctorModel::fromJson(const Json &json)
{
    AdsDoctorModel d;
    d.name = asString(member(json, "name"));
    d.specialty = asString(member(json, "specialty"));
    d.bio = asString(member(json, "bio"));
    d.image = asString(member(json, "image"));
    // Each entry may be a plain text or an object with a "location" member.
    d.workLocations = parseNestedStringList(member(json, "work_locations"), "location");
    d.phone1 = asString(member(json, "phone1"));
    d.phone2 = asString(member(json, "phone2"));
    d.email = asString(member(json, "email"));
    d.status = asBool(member(json, "status"));
    return d;
}

AdsJobModel AdsJobModel::fromJson(const Json &json)
{
    AdsJobModel j;
    j.title = asString(member(json, "title"));
    j.description = asString(member(json, "description"));
    // Read like the doctor's work locations, with "requirement" as the member of object entries.
    j.requirements = parseNestedStringList(member(json, "requirements"), "requirement");
    j.companyName = asString(member(json, "company_name"));
    j.location = asString(member(json, "location"));
    j.salaryRange = asString(member(json, "salary_range"));
    j.image = asString(member(json, "image"));
    j.applicationUrl = asString(member(json, "application_url"));
    j.startDate = asString(member(json, "start_date"));
    j.endDate = asString(member(json, "end_date"));
    j.status = asBool(member(json, "status"));
    return j;
}

AdsOfferModel AdsOfferModel::fromJson(const Json &json)
{
    AdsOfferModel o;
    o.title = asString(member(json, "title"));
    o.image = asString(member(json, "image"));
    o.file = asString(member(json, "file"));
    o.url = asString(member(json, "url"));
    o.startDate = asString(member(json, "start_date"));
    o.endDate = asString(member(json, "end_date"));
    o.status = asBool(member(json, "status"));
    return o;
}

AdsLatestProductModel AdsLatestProductModel::fromJson(const Json &json)
{
    AdsLatestProductModel p;
    p.title = asString(member(json, "title"));
    p.image = asString(member(json, "image"));
    p.file = asString(member(json, "file"));
    p.publishDate = asString(member(json, "publish_date"));
    p.publishDuration = asInt(member(json, "publish_duration"));
    p.publishCost = asString(member(json, "publish_cost"));
    p.link = asString(member(json, "link"));
    p.status = asBool(member(json, "status"));
    p.createdAt = asString(member(json, "created_at"));
    return p;
}

AdsTipModel AdsTipModel::fromJson(const Json &json)
{
    // Also filled by position: the first three members are all texts, so a swapped pair would
    // still compile.
    return {asString(member(json, "description")), asString(member(json, "reference")), asString(member(json, "link")),
            asBool(member(json, "status"))};
}

AdsHomeDataModel AdsHomeDataModel::fromJson(const Json &json)
{
    AdsHomeDataModel d;
    const Json &many = member(json, "questionnaires");
    // The single "questionnaire" is used only when "questionnaires" is missing or null. An empty
    // list is not null, so it stands and the single one is ignored.
    d.questionnaires = mapQuestionnaires(many.is_null() ? member(json, "questionnaire") : many);
    d.tips = mapList<AdsTipModel>(member(json, "tips"));
    d.latestProducts = mapList<AdsLatestProductModel>(member(json, "latest_products"));
    d.offers = mapList<AdsOfferModel>(member(json, "offers"));
    // The job records come from the member named "ads", not "jobs".
    d.jobs = mapList<AdsJobModel>(member(json, "ads"));
    d.doctors = mapList<AdsDoctorModel>(member(json, "doctors"));
    return d;
}

// Built on the first call and returned by reference; being const, it can be shared by all callers.
const AdsHomeDataModel &AdsHomeDataModel::empty()
{
    static const AdsHomeDataModel value;
    return value;
}

// Looks only at whether the lists hold records, not at their status: a feed whose one offer has
// status false still has content.
bool AdsHomeDataModel::hasContent() const
{
    return !questionnaires.isEmpty() || !tips.isEmpty() || !latestProducts.isEmpty() || !offers.isEmpty() ||
           !jobs.isEmpty() || !doctors.isEmpty();
}

// Takes the list by value so that it can be moved into the copy; the other five lists are kept.
AdsHomeDataModel AdsHomeDataModel::copyWith(QList<AdsQuestionnaireModel> list) const
{
    AdsHomeDataModel d = *this;
    d.questionnaires = std::move(list);
    return d;
}

AdsHomeResponseModel AdsHomeResponseModel::fromJson(const Json &json)
{
    const Json &data = member(json, "data");
    // A "data" member that is missing, null or a list gives a copy of the empty feed.
    return {data.is_object() ? AdsHomeDataModel::fromJson(data) : AdsHomeDataModel::empty()};
}
