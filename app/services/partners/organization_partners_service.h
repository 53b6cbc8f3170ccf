#pragma once

#include "models/partners/organization_partner_model.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The pharmacy's partners, their capital movements (each with its money-ledger row) and the shares by
// which profits and the opening capital are divided. No state.
//
// Argument errors are ArgumentError (std::invalid_argument); a partner that still has live movements
// is refused with the StateError "PARTNER_HAS_MOVEMENTS".
class OrganizationPartnersService {
public:
    using Shares = QHash<QString, double>; // partner id → percent

    // Live partners in creation order; throws when the local database is not open.
    QCoro::Task<QList<OrganizationPartnerModel>> listPartners(QString organizationId);
    // The partner's 200 latest live movements: newest occurred first, then the higher id.
    QCoro::Task<QList<OrganizationPartnerContributionModel>> listContributions(QString organizationId, QString partnerId);

    QCoro::Task<QString> createPartner(QString name, std::optional<QString> notes, QString organizationId, QString type,
                                       double profitShare, double lossShare);
    // Name, type and notes of a live partner of the pharmacy (the given one, else the selected one); a
    // working partner ("mudarib") bears no loss.
    QCoro::Task<void> updatePartner(QString partnerId, QString name, std::optional<QString> notes, QString type,
                                    std::optional<QString> organizationId = std::nullopt);
    QCoro::Task<void> softDeletePartner(QString organizationId, QString partnerId);

    // Each writes one movement row and its ledger row in one write transaction and returns the
    // movement's id: capital in ("contribution"), capital out ("capital_withdrawal"), profit out
    // ("withdrawal").
    QCoro::Task<QString> recordContribution(QString organizationId, QString partnerId, double amount, QDateTime occurredAt,
                                            std::optional<QString> description, QString walletKind, std::optional<QString> bankId,
                                            std::optional<QString> organizationBankId, QString userId);
    QCoro::Task<QString> recordCapitalWithdrawal(QString organizationId, QString partnerId, double amount, QDateTime occurredAt,
                                                 std::optional<QString> description, QString walletKind, std::optional<QString> bankId,
                                                 std::optional<QString> organizationBankId, QString userId);
    QCoro::Task<QString> recordWithdrawal(QString organizationId, QString partnerId, double amount, QDateTime occurredAt,
                                          std::optional<QString> description, QString walletKind, std::optional<QString> bankId,
                                          std::optional<QString> organizationBankId, QString userId);
    // The movement and its ledger rows together; keeps to the pharmacy given, else the selected one.
    QCoro::Task<void> softDeleteContribution(QString movementId, std::optional<QString> organizationId = std::nullopt);

    // Validated against the partner list read before the write; the write updates exactly that list.
    QCoro::Task<void> saveShares(QString organizationId, Shares shares);
    QCoro::Task<void> useCapitalShares(QString organizationId);
    // Without shares every partner's opening share is cleared (the default split applies again).
    QCoro::Task<void> saveOpeningCapitalShares(QString organizationId, std::optional<Shares> shares);

    // The trimmed text, or none when it is blank.
    static std::optional<QString> _nullIfBlank(const std::optional<QString> &text);

private:
    QCoro::Task<QString> _recordPair(QString organizationId, QString partnerId, double amount, QDateTime occurredAt,
                                     std::optional<QString> description, QString walletKind, std::optional<QString> bankId,
                                     std::optional<QString> organizationBankId, QString userId, QString kind, QString ledgerKind,
                                     QString direction);
};
