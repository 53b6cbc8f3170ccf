#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The catalogue products that own a scanned code, best-ranked first.
class ScannedCodeLookup {
public:
    ScannedCodeLookup() = delete;

    static constexpr int kLimit = 10;

    // Trimmed (blank: none); the code index by canonical form, highest code type first; else the
    // equivalent GTIN forms among identifiers, barcodes and QR codes; then the GTIN a GS1 element
    // string carries. Deleted products are left out.
    static QCoro::Task<QStringList> productIdsForCode(QString code);
    // The row of the best-ranked id present (the first row of each id counts), else the first row.
    static std::optional<QVariantMap> pickByOrder(const QList<QVariantMap> &rows, const QStringList &ids,
                                                  const std::function<QString(const QVariantMap &)> &productIdOf);
};
