#pragma once

#include "models/partners/organization_partner_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The pharmacy's partners and their profit withdrawals. No state.
class OrganizationPartnersService {
public:
    // Live partners in creation order; throws when the local database is not open.
    QCoro::Task<QList<OrganizationPartnerModel>> listPartners(QString organizationId);
    // One contribution row of kind "withdrawal" and its "profit_withdrawal" ledger row, in one write
    // transaction. Returns the contribution's id.
    QCoro::Task<QString> recordWithdrawal(QString organizationId, QString partnerId, double amount, QDateTime occurredAt,
                                          std::optional<QString> description, QString walletKind,
                                          std::optional<QString> bankId, std::optional<QString> organizationBankId,
                                          QString userId);
};
