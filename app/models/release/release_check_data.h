#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

// A package that can be downloaded directly.
struct ReleaseApk {
    QString url;
    std::optional<QString> fallbackUrl;
    std::optional<qint64> size;
    std::optional<QString> sha256;

    static ReleaseApk fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const ReleaseApk &) const = default;
};

// Where one platform gets the release: a package and/or a store or download page.
struct ReleasePlatformLink {
    std::optional<ReleaseApk> apk;
    std::optional<QString> link;

    static ReleasePlatformLink fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    std::optional<QString> apkUrl() const;
    std::optional<QString> bestLink() const;
    bool operator==(const ReleasePlatformLink &) const = default;
};

// The newest release as the server describes it. The notes keep the server's key order.
struct ReleaseLatest {
    std::optional<QString> version;
    bool forceUpdate = false;
    std::optional<QString> releasedAt;
    std::vector<std::pair<QString, QString>> releaseNotes;
    std::optional<ReleasePlatformLink> android, ios, windows;

    static ReleaseLatest fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    std::optional<QString> notesFor(const QString &code) const;
    bool operator==(const ReleaseLatest &) const = default;
};

// The server's answer to the release check.
struct ReleaseCheckData {
    bool hasUpdate = false;
    bool forceUpdate = false;
    std::optional<ReleaseLatest> latest;
    bool maintenanceEnabled = false;
    std::optional<QString> maintenanceMessage;
    bool editRequestsEnabled = true;

    static ReleaseCheckData fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    // An update must be installed before the start goes on.
    bool isMandatory() const { return forceUpdate || (latest && latest->forceUpdate); }
    bool operator==(const ReleaseCheckData &) const = default;
};
