#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// A sibling pharmacy of the chain (same manager).
struct ChainSiblingBranch {
    QString organizationId;
    QString name;
    bool operator==(const ChainSiblingBranch &) const = default;
};

// The acting user lacks a chain transfer permission.
class ChainTransferPermissionError : public std::runtime_error {
public:
    explicit ChainTransferPermissionError(QString permission)
        : std::runtime_error(("ChainTransferPermissionError(" + permission + ")").toStdString()),
          permission(std::move(permission))
    {
    }
    QString toString() const { return QStringLiteral("ChainTransferPermissionError(") + permission + QStringLiteral(")"); }
    QString permission;
};

// One sibling branch's stock of a product.
struct ChainStockBranch {
    QString organizationId;
    QString name;
    double availableQty = 0;
    std::optional<QDateTime> nearestExpiry;
    std::optional<QDateTime> updatedAt;
    bool hasSnapshot = false;
};

struct ChainStockSnapshotView {
    QList<ChainStockBranch> branches;
    std::optional<QDateTime> oldestUpdatedAt;
    bool noSnapshotsYet = false;
    bool isEmpty() const { return branches.isEmpty(); }
    // The view of a pharmacy without siblings.
    static const ChainStockSnapshotView &empty()
    {
        static const ChainStockSnapshotView view;
        return view;
    }
};
