#pragma once

#include <syncdb/database.h>

#include <QString>

#include <optional>

// A partner of the pharmacy: who shares its profit, and by which percentage.
struct OrganizationPartnerModel {
    QString id;
    QString name;
    std::optional<QString> type;
    double profitShare = 0; // a percentage; 0 when missing
    std::optional<QString> notes;

    static OrganizationPartnerModel fromRow(const syncdb::Row &row);
};
