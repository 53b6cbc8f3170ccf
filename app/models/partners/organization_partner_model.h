#pragma once

#include <syncdb/database.h>

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// A partner of the pharmacy: who owns its capital and shares its profit and loss.
struct OrganizationPartnerModel {
    QString id;
    QString organizationId;
    QString name;
    QString type = QStringLiteral("owner"); // "owner", "partner", "investor", "mudarib" or as stored
    double profitShare = 0;                 // percent
    double lossShare = 0;                   // percent
    bool profitShareCustom = false;         // the agreed profit shares are in force
    std::optional<double> openingCapitalShare; // percent; none while no split was saved
    std::optional<QString> notes;
    QDateTime createdAt;
    QDateTime updatedAt;

    // Numbers as numbers or numeric texts (0 otherwise), the flag from true, 1, "1", "true" or "t",
    // missing times as the current time.
    static OrganizationPartnerModel fromMap(const QVariantMap &row);
    static OrganizationPartnerModel fromRow(const syncdb::Row &row) { return fromMap(row); }
};

// One capital movement of a partner: capital put in, capital taken out or profit taken out.
struct OrganizationPartnerContributionModel {
    QString id;
    QString organizationId;
    QString partnerId;
    QString kind = QStringLiteral("contribution"); // "contribution", "capital_withdrawal" or "withdrawal"
    double amount = 0;
    QDateTime occurredAt;
    std::optional<QString> description;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool isContribution() const { return kind == QLatin1String("contribution"); }
    bool isCapitalWithdrawal() const { return kind == QLatin1String("capital_withdrawal"); }

    static OrganizationPartnerContributionModel fromMap(const QVariantMap &row);
};
