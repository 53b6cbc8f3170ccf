/*
 * Stores the partners of a pharmacy, their capital and profit movements, and the percentages they
 * share by. A movement goes through _recordPair, which writes the contribution row and its ledger
 * entry in one transaction and links them by source type and id; softDeleteContribution hands the
 * same link to the ledger service. Rows are marked deleted rather than erased, and the lists skip
 * marked ones. The two methods that save shares first list the live partners, check given shares
 * against a sum of 100, and then write a row for each partner in one batch.
 */
#include "services/partners/organization_partners_service.h"

#include "core/error/state_errors.h"
#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <QUuid>

#include <cmath>
#include <functional>

namespace {
// Written to the ledger with each movement and handed over again on delete, so changing it would
// cut the stored entries off from their movements.
const QString kSourceType = QStringLiteral("OrganizationPartnerContribution");
const QString kMudarib = QStringLiteral("mudarib");
const QString kArabicComma = QStringLiteral("، ");
// In percentage points: three shares of 33.333 sum to 99.999 and pass, while a sum of 99.98 is
// refused.
constexpr double kShareTolerance = 0.01;

// A missing id is left to MoneyDb::organizationOr to fill in; throwing when it finds none keeps
// the callers from writing without a pharmacy to limit them.
QString organizationOrThrow(const std::optional<QString> &given)
{
    const std::optional<QString> org = MoneyDb::organizationOr(given);
    if (!org)
        throw ArgumentError(QStringLiteral("No pharmacy selected"));
    return *org;
}

QString requiredName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw ArgumentError(QStringLiteral("Partner name is required"));
    return trimmed;
}

// Only an absent text becomes null here; an empty one stays an empty string, so notes pass through
// _nullIfBlank first while a movement's description is stored as given.
QVariant orNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// Whether a sum of percentages misses 100 by more than the share tolerance.
bool missesHundred(double sum)
{
    return std::fabs(sum - 100.0) > kShareTolerance;
}
} // namespace

std::optional<QString> OrganizationPartnersService::_nullIfBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Oldest first, with the id settling equal times. saveShares and saveOpeningCapitalShares take
// this list as the set of partners that count.
QCoro::Task<QList<OrganizationPartnerModel>> OrganizationPartnersService::listPartners(QString organizationId)
{
    QVariantList params;
    params << organizationId;
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT id, organization_id, name, type, profit_share, loss_share, profit_share_custom, opening_capital_share, "
                       "notes, created_at, updated_at FROM organization_partners WHERE organization_id = ? AND deleted_at IS NULL "
                       "ORDER BY created_at, id"),
        params);
    QList<OrganizationPartnerModel> partners;
    partners.reserve(rows.size());
    for (const syncdb::Row &r : rows)
        partners << OrganizationPartnerModel::fromMap(r);
    co_return partners;
}

// Newest first and cut at 200 rows, so a partner's total must not be worked out from this list.
QCoro::Task<QList<OrganizationPartnerContributionModel>> OrganizationPartnersService::listContributions(QString organizationId,
                                                                                                       QString partnerId)
{
    QVariantList params;
    params << organizationId << partnerId;
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT id, organization_id, organization_partner_id, kind, amount, occurred_at, description, created_at, "
                       "updated_at FROM organization_partner_contributions WHERE organization_id = ? AND organization_partner_id = ? "
                       "AND deleted_at IS NULL ORDER BY occurred_at DESC, id DESC LIMIT 200"),
        params);
    QList<OrganizationPartnerContributionModel> list;
    list.reserve(rows.size());
    for (const syncdb::Row &r : rows)
        list << OrganizationPartnerContributionModel::fromMap(r);
    co_return list;
}

// Returns the id made here. The shares are stored without looking at the other partners; the check
// of the profit shares against 100 belongs to saveShares.
QCoro::Task<QString> OrganizationPartnersService::createPartner(QString name, std::optional<QString> notes, QString organizationId,
                                                                QString type, double profitShare, double lossShare)
{
    const QString trimmed = requiredName(name);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = LocalIso::now();
    QVariantList params;
    // A loss share given for a mudarib is dropped: 40 is stored as 0.
    params << id << organizationId << trimmed << type << profitShare << (type == kMudarib ? 0.0 : lossShare)
           << orNull(_nullIfBlank(notes)) << now << now;
    co_await MoneyDb::execute(nullptr,
                              QStringLiteral("INSERT INTO organization_partners (id, organization_id, name, type, profit_share, loss_share, "
                                             "notes, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              params);
    co_return id;
}

// Leaves the profit share alone, as that is changed through saveShares. An id that is deleted or
// belongs to another pharmacy matches no row, and the method ends without an error.
QCoro::Task<void> OrganizationPartnersService::updatePartner(QString partnerId, QString name, std::optional<QString> notes, QString type,
                                                             std::optional<QString> organizationId)
{
    const QString trimmed = requiredName(name);
    MoneyDb::open();
    const QString org = organizationOrThrow(organizationId);
    QVariantList params;
    QString sql = QStringLiteral("UPDATE organization_partners SET name = ?, type = ?, notes = ?, updated_at = ?");
    params << trimmed << type << orNull(_nullIfBlank(notes)) << LocalIso::now();
    // The zero is written into the text and not bound, so the argument order stays the same with
    // or without it. Switching to another type later does not bring the old loss share back.
    if (type == kMudarib)
        sql += QStringLiteral(", loss_share = 0");
    sql += QStringLiteral(" WHERE id = ? AND organization_id = ? AND deleted_at IS NULL");
    params << partnerId << org;
    co_await MoneyDb::execute(nullptr, sql, params);
}

// A partner with even one live movement stays and StateError is thrown, before anything is
// written; once all its movements are soft-deleted it can be deleted too.
QCoro::Task<void> OrganizationPartnersService::softDeletePartner(QString organizationId, QString partnerId)
{
    MoneyDb::open();
    const QString now = LocalIso::now();
    // the check runs inside the write: a movement synced in meanwhile keeps the partner
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        QVariantList check;
        check << organizationId << partnerId;
        const std::optional<syncdb::Row> live = co_await tx.getOptional(
            QStringLiteral("SELECT id FROM organization_partner_contributions WHERE organization_id = ? AND organization_partner_id = ? "
                           "AND deleted_at IS NULL LIMIT 1"),
            check);
        if (live)
            throw StateError(QStringLiteral("PARTNER_HAS_MOVEMENTS"));
        QVariantList params;
        params << now << now << partnerId << organizationId;
        co_await tx.execute(QStringLiteral("UPDATE organization_partners SET deleted_at = ?, updated_at = ? WHERE id = ? "
                                           "AND organization_id = ? AND deleted_at IS NULL"),
                            params);
    };
    // The lambda holds now and the ids by reference; awaiting the write here keeps this
    // coroutine's locals alive until it ends.
    co_await MoneyDb::open().writeTransaction(body);
}

QCoro::Task<QString> OrganizationPartnersService::recordContribution(QString organizationId, QString partnerId, double amount,
                                                                     QDateTime occurredAt, std::optional<QString> description,
                                                                     QString walletKind, std::optional<QString> bankId,
                                                                     std::optional<QString> organizationBankId, QString userId)
{
    co_return co_await _recordPair(organizationId, partnerId, amount, occurredAt, description, walletKind, bankId, organizationBankId,
                                   userId, QStringLiteral("contribution"), QStringLiteral("capital_contribution"), QStringLiteral("in"));
}

QCoro::Task<QString> OrganizationPartnersService::recordCapitalWithdrawal(QString organizationId, QString partnerId, double amount,
                                                                          QDateTime occurredAt, std::optional<QString> description,
                                                                          QString walletKind, std::optional<QString> bankId,
                                                                          std::optional<QString> organizationBankId, QString userId)
{
    co_return co_await _recordPair(organizationId, partnerId, amount, occurredAt, description, walletKind, bankId, organizationBankId,
                                   userId, QStringLiteral("capital_withdrawal"), QStringLiteral("capital_withdrawal"), QStringLiteral("out"));
}

QCoro::Task<QString> OrganizationPartnersService::recordWithdrawal(QString organizationId, QString partnerId, double amount,
                                                                   QDateTime occurredAt, std::optional<QString> description,
                                                                   QString walletKind, std::optional<QString> bankId,
                                                                   std::optional<QString> organizationBankId, QString userId)
{
    // Profit taken out: the row says withdrawal and the ledger profit_withdrawal, while capital
    // taken out is capital_withdrawal in both, so the two stay apart.
    co_return co_await _recordPair(organizationId, partnerId, amount, occurredAt, description, walletKind, bankId, organizationBankId,
                                   userId, QStringLiteral("withdrawal"), QStringLiteral("profit_withdrawal"), QStringLiteral("out"));
}

// Shared by the three record methods, which differ only in kind, ledgerKind and direction. The
// direction, not a sign on the amount, says which way the money went: 250 withdrawn is stored as
// 250 with "out".
QCoro::Task<QString> OrganizationPartnersService::_recordPair(QString organizationId, QString partnerId, double amount,
                                                              QDateTime occurredAt, std::optional<QString> description,
                                                              QString walletKind, std::optional<QString> bankId,
                                                              std::optional<QString> organizationBankId, QString userId, QString kind,
                                                              QString ledgerKind, QString direction)
{
    // NaN and infinity are refused before Money::exceedsTolerance looks at the amount, and before
    // any row is written.
    if (!std::isfinite(amount) || !Money::exceedsTolerance(amount))
        throw ArgumentError(QStringLiteral("Amount must be positive"));
    MoneyDb::open();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = LocalIso::now();
    // Any other wallet kind is recorded as cash, and bank ids passed along with it are dropped, so
    // a cash entry never points at a bank.
    const bool bank = walletKind == QLatin1String("bank");
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        QVariantList params;
        params << id << organizationId << partnerId << kind << amount << LocalIso::format(occurredAt) << orNull(description) << now << now;
        co_await tx.execute(QStringLiteral("INSERT INTO organization_partner_contributions (id, organization_id, "
                                           "organization_partner_id, kind, amount, occurred_at, description, created_at, "
                                           "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            params);
        LedgerInsert entry;
        entry.kind = ledgerKind;
        entry.direction = direction;
        entry.walletKind = bank ? QStringLiteral("bank") : QStringLiteral("cash");
        entry.bankId = bank ? bankId : std::nullopt;
        entry.organizationBankId = bank ? organizationBankId : std::nullopt;
        entry.amount = amount;
        entry.description = description;
        entry.occurredAt = occurredAt;
        entry.organizationId = organizationId;
        entry.actingId = userId;
        entry.sourceType = kSourceType;
        entry.sourceId = id;
        // Passing tx puts the ledger entry in the transaction that holds the movement row, so
        // neither is committed without the other.
        co_await LedgerService().insert(entry, &tx);
    };
    co_await MoneyDb::open().writeTransaction(body);
    co_return id;
}

QCoro::Task<void> OrganizationPartnersService::softDeleteContribution(QString movementId, std::optional<QString> organizationId)
{
    MoneyDb::open();
    const QString org = organizationOrThrow(organizationId);
    // The movement id and kSourceType repeat what _recordPair stored in the entry's sourceId and
    // sourceType, which ties the entry to this movement.
    co_await LedgerService().softDeleteWithEntries(QStringLiteral("organization_partner_contributions"), movementId, kSourceType, org);
}

// Every live partner needs a share, 0 included, and a share for an id not in the list is ignored.
// The checks come before the write, so a refused set leaves the old shares in place.
QCoro::Task<void> OrganizationPartnersService::saveShares(QString organizationId, Shares shares)
{
    const QList<OrganizationPartnerModel> partners = co_await listPartners(organizationId);
    QStringList missing;
    for (const OrganizationPartnerModel &p : partners)
        if (!shares.contains(p.id))
            missing << p.name;
    if (!missing.isEmpty())
        throw ArgumentError(QStringLiteral("Missing shares for: ") + missing.join(kArabicComma));
    double sum = 0; // in partner order, in double precision
    for (const OrganizationPartnerModel &p : partners)
        sum += shares.value(p.id);
    // Shares of 40, 35 and 24 throw with 99.00 in the message; 40, 35 and 25 pass.
    if (missesHundred(sum))
        throw ArgumentError(QStringLiteral("مجموع نسب الأرباح لازم يساوي 100٪ (حالياً %1٪)").arg(QString::number(sum, 'f', 2)));
    const QString now = LocalIso::now();
    QList<QVariantList> rows;
    rows.reserve(partners.size());
    for (const OrganizationPartnerModel &p : partners)
        rows << QVariantList{shares.value(p.id), now, p.id, organizationId};
    if (rows.isEmpty())
        co_return;
    // Captures rows by value, so the work owns its data whenever the batch runs it. It also sets
    // profit_share_custom to 1, which stays until useCapitalShares sets it back to 0.
    const auto work = [rows](syncdb::WriteScope &w) {
        w.executeMany(QStringLiteral("UPDATE organization_partners SET profit_share = ?, profit_share_custom = 1, updated_at = ? "
                                     "WHERE id = ? AND organization_id = ? AND deleted_at IS NULL"),
                      rows);
    };
    co_await MoneyDb::open().writeBatch(work);
}

QCoro::Task<void> OrganizationPartnersService::useCapitalShares(QString organizationId)
{
    QVariantList params;
    params << LocalIso::now() << organizationId;
    // Only the flag and the time change; the stored profit_share values stay as they are. All live
    // partners switch in one statement.
    co_await MoneyDb::execute(nullptr,
                              QStringLiteral("UPDATE organization_partners SET profit_share_custom = 0, updated_at = ? "
                                             "WHERE organization_id = ? AND deleted_at IS NULL"),
                              params);
}

// Without shares the opening split is cleared to NULL for every live partner and no sum is
// checked. With shares, a partner left out counts as 0 instead of raising an error as in
// saveShares: 60 and 40 for two of three partners pass and the third gets 0.
QCoro::Task<void> OrganizationPartnersService::saveOpeningCapitalShares(QString organizationId, std::optional<Shares> shares)
{
    const QList<OrganizationPartnerModel> partners = co_await listPartners(organizationId);
    if (shares) {
        double sum = 0;
        for (const OrganizationPartnerModel &p : partners)
            sum += shares->value(p.id, 0.0);
        if (missesHundred(sum))
            throw ArgumentError(
                QStringLiteral("مجموع توزيع رأس المال الافتتاحي لازم يساوي 100٪ (حالياً %1٪)").arg(QString::number(sum, 'f', 2)));
    }
    const QString now = LocalIso::now();
    QList<QVariantList> rows;
    rows.reserve(partners.size());
    for (const OrganizationPartnerModel &p : partners)
        rows << QVariantList{shares ? QVariant(shares->value(p.id, 0.0)) : QVariant(), now, p.id, organizationId};
    // Holds only when clearing for a pharmacy with no partners, since an empty list with shares
    // sums to 0 and throws above.
    if (rows.isEmpty())
        co_return;
    const auto work = [rows](syncdb::WriteScope &w) {
        w.executeMany(QStringLiteral("UPDATE organization_partners SET opening_capital_share = ?, updated_at = ? "
                                     "WHERE id = ? AND organization_id = ? AND deleted_at IS NULL"),
                      rows);
    };
    co_await MoneyDb::open().writeBatch(work);
}
