#pragma once

#include "services/manual_invoices/online_result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class ApiConsumer;

enum class SealKind { stamp, signature };

// The kind's name: its path segment on the server and its file name in the cache.
QString sealKindName(SealKind kind);
// "SealKind." followed by the member name.
QString toString(SealKind kind);

// One image of the pharmacy: its bytes, MIME type and the server's update time.
struct PharmacySeal {
    QByteArray bytes;
    QString mime = QStringLiteral("image/png");
    std::optional<QString> updatedAt;

    bool operator==(const PharmacySeal &) const = default;
};

// The pharmacy's stamp and signature; either may be absent.
struct PharmacySeals {
    std::optional<PharmacySeal> stamp;
    std::optional<PharmacySeal> signature;

    bool isEmpty() const { return !stamp && !signature; }
    const std::optional<PharmacySeal> &of(SealKind kind) const { return kind == SealKind::stamp ? stamp : signature; }
    bool operator==(const PharmacySeals &) const = default;
};

enum class SealFailureReason { notManager, invalidImage, offline, serverUnavailable, unknown };

// "SealFailureReason." followed by the member name.
QString toString(SealFailureReason reason);

struct SealFailure {
    SealFailureReason reason = SealFailureReason::unknown;
    std::optional<QString> message;

    bool operator==(const SealFailure &) const = default;
};

using SealsResult = OnlineResult<SealFailure, PharmacySeals>;

// The pharmacy's stamp and signature on the server, with a disk cache per pharmacy so that they
// print without a connection.
class PharmacySealsService {
public:
    using Json = nlohmann::ordered_json;

    // The largest image taken from the server or the cache (the server accepts 2 MB).
    static constexpr qint64 kMaxImageBytes = 2 * 1024 * 1024;

    PharmacySealsService(ApiConsumer &api, std::function<QString()> baseDirectory);
    virtual ~PharmacySealsService() = default;

    virtual QCoro::Task<SealsResult> refresh(QString organizationId);
    virtual QCoro::Task<SealsResult> remove(QString organizationId, SealKind kind);
    // Sends the file at that path as the form field "image" under its base name.
    virtual QCoro::Task<SealsResult> upload(QString organizationId, SealKind kind, QString filePath);
    // The pair kept on disk; the empty pair on any problem. Never fails.
    virtual PharmacySeals cached(QString organizationId);

    static std::optional<PharmacySeals> parseResponse(const Json &body);
    static SealFailure failureOf(const std::optional<Json> &body);

    // The pharmacy's cache folder: base, "manual_invoice_seals", the id without any character other
    // than ASCII letters, digits and "-".
    QString _dirFor(const QString &organizationId) const;
    static QString _imageFile(const QString &directory, SealKind kind);
    static QString _metaFile(const QString &directory, SealKind kind);
    void _store(const QString &organizationId, const PharmacySeals &seals);

private:
    QCoro::Task<SealsResult> _call(QString organizationId, std::function<QCoro::Task<Json>()> body);

    ApiConsumer &api_;
    std::function<QString()> baseDirectory_;
};
