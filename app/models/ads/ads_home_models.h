#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// The home feed as the server's "v1/home" sends it, read leniently: a missing member, a value of
// another type or an unparsable text gives the field's default, and list items that are not
// objects are skipped. Texts are trimmed and never absent.

struct AdsQuestionOptionModel {
    QString id;
    QString content;
    qint64 order = 0;

    static AdsQuestionOptionModel fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AdsQuestionOptionModel &) const = default;
};

struct AdsQuestionnaireModel {
    QString id;
    QString question;
    bool status = false;
    bool hasVoted = false;
    QString votedOptionId;
    qint64 totalVotes = 0;
    QString startDate;
    QString endDate;
    QString createdAt;
    QList<AdsQuestionOptionModel> options; // by order, smallest first

    static AdsQuestionnaireModel fromJson(const nlohmann::ordered_json &json);
    // Voted: hasVoted set, the voted option and the count replaced.
    AdsQuestionnaireModel copyWith(const QString &votedOptionId, qint64 totalVotes) const;
    bool operator==(const AdsQuestionnaireModel &) const = default;
};

struct AdsDoctorModel {
    QString name;
    QString specialty;
    QString bio;
    QString image;
    QStringList workLocations;
    QString phone1;
    QString phone2;
    QString email;
    bool status = false;

    static AdsDoctorModel fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AdsDoctorModel &) const = default;
};

struct AdsJobModel {
    QString title;
    QString description;
    QStringList requirements;
    QString companyName;
    QString location;
    QString salaryRange;
    QString image;
    QString applicationUrl;
    QString startDate;
    QString endDate;
    bool status = false;

    static AdsJobModel fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AdsJobModel &) const = default;
};

struct AdsOfferModel {
    QString title;
    QString image;
    QString file;
    QString url;
    QString startDate;
    QString endDate;
    bool status = false;

    static AdsOfferModel fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AdsOfferModel &) const = default;
};

struct AdsLatestProductModel {
    QString title;
    QString image;
    QString file;
    QString publishDate;
    qint64 publishDuration = 0; // days
    QString publishCost;
    QString link;
    bool status = false;
    QString createdAt;

    static AdsLatestProductModel fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AdsLatestProductModel &) const = default;
};

struct AdsTipModel {
    QString description;
    QString reference;
    QString link;
    bool status = false;

    static AdsTipModel fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AdsTipModel &) const = default;
};

struct AdsHomeDataModel {
    QList<AdsQuestionnaireModel> questionnaires;
    QList<AdsTipModel> tips;
    QList<AdsLatestProductModel> latestProducts;
    QList<AdsOfferModel> offers;
    QList<AdsJobModel> jobs;
    QList<AdsDoctorModel> doctors;

    static AdsHomeDataModel fromJson(const nlohmann::ordered_json &json);
    // The empty feed: six empty lists, one shared value.
    static const AdsHomeDataModel &empty();
    bool hasContent() const;
    AdsHomeDataModel copyWith(QList<AdsQuestionnaireModel> questionnaires) const;
    bool operator==(const AdsHomeDataModel &) const = default;
};

struct AdsHomeResponseModel {
    AdsHomeDataModel data;

    static AdsHomeResponseModel fromJson(const nlohmann::ordered_json &json);
};

// The lenient readers the records share.
namespace AdsJson {
using Json = nlohmann::ordered_json;
QString asString(const Json &value);
qint64 asInt(const Json &value);
bool asBool(const Json &value);
// The member's value, or null when the value is no object or has no such member.
const Json &member(const Json &object, const char *key);
// A list of texts, from a list or from JSON text that encodes one; object items give their member
// under itemKey; empty texts are dropped.
QStringList parseNestedStringList(const Json &value, const char *itemKey);
} // namespace AdsJson
