#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// A product that carries a scanned code, and where: 2 main barcode, 1 QR code, 0 alternative
// barcode or stored identifier (also every owner found without the index).
struct CodeOwnerRank {
    int codeType = 0;
    QString id;
    bool operator==(const CodeOwnerRank &) const = default;
};

// Where a catalogue result list came from: a typed search or the products found for a scanned code.
enum class ProductSearchSource { text, barcode };

// The owners of a scanned code in the shared catalogue, best first: through the code index, then
// the written forms of the code, then a whole alternative-barcode element; a GS1 string is retried
// with the GTIN it carries. Static operations only.
class ScannedCodeLookup {
public:
    ScannedCodeLookup() = delete;

    static constexpr int kMaxOwners = 10;

    // Database errors (a closed database too) reach the caller.
    static QCoro::Task<QList<CodeOwnerRank>> rankedOwnersForCode(QString code);
    static QCoro::Task<QStringList> productIdsForCode(QString code);
    // The row of the first ranked id that has one; the first row when none has; none without rows.
    static std::optional<QVariantMap> pickByOrder(const QList<QVariantMap> &rows, const QStringList &orderedIds,
                                                  const std::function<std::optional<QString>(const QVariantMap &)> &keyOf);

    static QCoro::Task<QList<CodeOwnerRank>> _resolve(QString code);
};
