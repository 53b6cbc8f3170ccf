#pragma once

#include "models/financial_statements/fixed_asset_model.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The live asset list of one pharmacy: emits the list at once and after every change of the table.
class FixedAssetsWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void assets(const QList<FixedAssetModel> &list);
    void failed(const QString &message);
};

// The fixed-assets register: writes only fixed_assets, never the money ledger. No state.
class FixedAssetsService {
public:
    // Newest purchase first (the creation time standing in for a missing purchase day), then newest
    // created. Throws when the database is not open.
    FixedAssetsWatch *watchAssets(QString organizationId, QObject *parent);
    QCoro::Task<QString> create(QString organizationId, QString name, double value, std::optional<QDate> acquiredAt,
                                std::optional<int> usefulLifeMonths, std::optional<QString> note);
    // Keeps to the pharmacy given, else the selected one; an asset deleted meanwhile is left alone.
    QCoro::Task<void> update(QString id, QString name, double value, std::optional<QDate> acquiredAt,
                             std::optional<int> usefulLifeMonths, std::optional<QString> note,
                             std::optional<QString> organizationId = std::nullopt);
    QCoro::Task<void> softDelete(QString id, std::optional<QString> organizationId = std::nullopt);
};
