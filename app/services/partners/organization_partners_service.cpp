#include "services/partners/organization_partners_service.h"

#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <QUuid>

#include <cmath>
#include <stdexcept>

QCoro::Task<QList<OrganizationPartnerModel>> OrganizationPartnersService::listPartners(QString organizationId)
{
    QVariantList params;
    params << organizationId;
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT id, name, type, profit_share, notes FROM organization_partners WHERE organization_id = ? "
                       "AND deleted_at IS NULL ORDER BY created_at, id"),
        params);
    QList<OrganizationPartnerModel> partners;
    for (const syncdb::Row &r : rows)
        partners << OrganizationPartnerModel::fromRow(r);
    co_return partners;
}

QCoro::Task<QString> OrganizationPartnersService::recordWithdrawal(QString organizationId, QString partnerId, double amount,
                                                                   QDateTime occurredAt, std::optional<QString> description,
                                                                   QString walletKind, std::optional<QString> bankId,
                                                                   std::optional<QString> organizationBankId, QString userId)
{
    if (!std::isfinite(amount) || !Money::exceedsTolerance(amount))
        throw std::invalid_argument("Amount must be positive");
    MoneyDb::open();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = LocalIso::now();
    const bool bank = walletKind == QLatin1String("bank");
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        QVariantList params;
        params << id << organizationId << partnerId << amount << LocalIso::format(occurredAt)
               << (description ? QVariant(*description) : QVariant()) << now << now;
        co_await tx.execute(QStringLiteral("INSERT INTO organization_partner_contributions (id, organization_id, "
                                           "organization_partner_id, kind, amount, occurred_at, description, created_at, "
                                           "updated_at) VALUES (?, ?, ?, 'withdrawal', ?, ?, ?, ?, ?)"),
                            params);
        LedgerInsert entry;
        entry.kind = QStringLiteral("profit_withdrawal");
        entry.direction = QStringLiteral("out");
        entry.walletKind = bank ? QStringLiteral("bank") : QStringLiteral("cash");
        entry.bankId = bank ? bankId : std::nullopt;
        entry.organizationBankId = bank ? organizationBankId : std::nullopt;
        entry.amount = amount;
        entry.description = description;
        entry.occurredAt = occurredAt;
        entry.organizationId = organizationId;
        entry.actingId = userId;
        entry.sourceType = QStringLiteral("OrganizationPartnerContribution");
        entry.sourceId = id;
        co_await LedgerService().insert(entry, &tx);
    };
    co_await MoneyDb::open().writeTransaction(body);
    co_return id;
}
