#pragma once

#include "core/error/result.h"
#include "models/suppliers/supplier_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

namespace syncdb {
class Watch;
}

// The live number of the selected pharmacy's suppliers; every re-run delivers, an error delivers 0.
class SupplierCountWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<syncdb::Watch> source;
signals:
    void value(int count);
};

// The selected pharmacy's suppliers, page by page, with their users and balances.
class SuppliersRepository {
public:
    static constexpr int kPageSize = 30;

    // Never throw: errors come back as an UnexpectedFailure; malformed rows are skipped.
    QCoro::Task<Result<QList<SupplierWithUser>>> getPage(int offset);
    QCoro::Task<Result<QList<SupplierWithUser>>> search(int offset, QString term);
    // Throw when the database is not open.
    QCoro::Task<int> count();
    SupplierCountWatch *watchCount(QObject *parent = nullptr);

    static std::optional<SupplierWithUser> _rowToSupplier(const QVariantMap &row);

private:
    QCoro::Task<Result<QList<SupplierWithUser>>> _page(QString condition, QVariantList params, int offset);
};
