#pragma once

#include "models/products/code_owner.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <syncdb/connection.h>

#include <optional>

namespace syncdb {
class Database;
class WriteContext;
} // namespace syncdb

// Where the ownership checks read: the database handle, or the context of a running write
// transaction (which sees the transaction's own writes, under its lock). Borrows; never owns.
class CodeReadContext {
public:
    CodeReadContext(syncdb::Database &db) : db_(&db) {}
    CodeReadContext(syncdb::WriteContext &tx) : tx_(&tx) {}
    QCoro::Task<syncdb::Rows> getAll(QString sql, QVariantList arguments) const;

private:
    syncdb::Database *db_ = nullptr;
    syncdb::WriteContext *tx_ = nullptr;
};

// Which other product already holds a code, in the written forms its variants cover and in any
// place (main barcode, QR code, stored identifier, alternative barcodes). Creating and editing a
// product refuse a code that another product holds. Database errors reach the caller.
class ProductCodeOwnership {
public:
    ProductCodeOwnership() = delete;

    // The trimmed code, its digits (when it has digits and no ASCII letter) and its 14-digit GTIN,
    // each falling back to the trimmed code: always three texts; none for a blank code.
    static QStringList variantsOf(const QString &code);
    static QCoro::Task<std::optional<CodeOwner>> enforcedOwnerOf(CodeReadContext context, QString code,
                                                                 std::optional<QString> excludeProductId,
                                                                 CodeOwnerSource source);
    static QCoro::Task<std::optional<CodeOwner>> anyOwnerOf(CodeReadContext context, QString code,
                                                            std::optional<QString> excludeProductId = std::nullopt);
    static QCoro::Task<std::optional<CodeOwner>> firstOwnerAmong(CodeReadContext context, QStringList codes);
    static QCoro::Task<bool> stillOwns(CodeReadContext context, QString code, QString productId);

    static QCoro::Task<syncdb::Rows> _getAll(CodeReadContext context, QString sql, QVariantList arguments);
    static std::optional<CodeOwner> _toOwner(const syncdb::Rows &rows, const QString &code);
};
