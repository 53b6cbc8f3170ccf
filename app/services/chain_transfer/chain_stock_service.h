#pragma once

#include "models/auth/roles.h"
#include "models/chain_stock/chain_stock_models.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class AuthService;

// Whether a pharmacy has sibling branches, and what the siblings hold of a product.
class ChainStockService {
public:
    explicit ChainStockService(AuthService &auth) : auth_(auth) {}

    QCoro::Task<bool> hasSiblingBranches(QString organizationId);
    static bool cachedHasSiblings(const QString &organizationId);
    QCoro::Task<bool> _readHasSiblings(QString organizationId);

    QCoro::Task<ChainStockSnapshotView> siblingStockForProduct(QString organizationId, QString productId);

    // Where the pharmacy-selection state's selected role and role list are read (installed at
    // registration; unset reads as none / empty).
    std::function<std::optional<Roles>()> selectionSelectedRole;
    std::function<QList<Roles>()> selectionRoles;
    // The roles of the user held by the signed-in state.
    std::function<QList<Roles>()> controllerRoles;

    std::optional<Roles> _resolveSelectedRole() const;
    QList<Roles> _resolveAvailableRoles() const;
    QCoro::Task<int> _countAnyChainSnapshotRows(QStringList organizationIds);
    static std::optional<QDateTime> _oldestUpdatedAt(const QList<ChainStockBranch> &branches);
    static double _asDouble(const QVariant &value);
    static std::optional<QDateTime> _asNullableDate(const QVariant &value);

    static void resetCachesForTests();

private:
    static QHash<QString, bool> &_stickyHasSiblings();
    AuthService &auth_;
};

namespace chain_sql {
// Sibling pharmacies of "me" (the bound organization id): same manager, both not deleted.
extern const char *const kSiblingsJoin;
// The sibling rows (id, name) of that pharmacy, ordered by name; throws when the database is not open.
QCoro::Task<QList<QVariantMap>> readSiblingRows(QString organizationId);
// True when the local database is open.
bool databaseOpen();
// A quantity stored as text read as a real number: absent or unreadable gives 0.
double quantityOf(const QVariant &value);
// A value as a whole number of 1 (numbers truncated; other values compared as the text "1").
bool isOne(const QVariant &value);
} // namespace chain_sql
