#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

enum class StockEventKind { acquisition, issue, saleReturn };

// One stock event of a product, in the order the replay sees it.
struct StockEvent {
    double quantity = 0;
    std::optional<double> unitCost; // acquisitions only
    StockEventKind kind = StockEventKind::acquisition;
    QString reference;              // the invoice id; empty for acquisitions and non-sale departures

    static StockEvent acquisition(std::optional<double> unitCost, double quantity)
    {
        return {quantity, unitCost, StockEventKind::acquisition, QString()};
    }
    static StockEvent issue(const QString &reference, double quantity)
    {
        return {quantity, std::nullopt, StockEventKind::issue, reference};
    }
    static StockEvent saleReturn(const QString &reference, double quantity)
    {
        return {quantity, std::nullopt, StockEventKind::saleReturn, reference};
    }
};

// The units of one reference that carried a known cost, and what they cost.
struct IssueCost {
    double costedQuantity = 0;
    double cost = 0;
};

// First-in first-out cost of goods over one product's stock events. Stateless.
class FifoCogs {
public:
    // One entry for every reference that an issue or sale return named (the empty reference included).
    static QHash<QString, IssueCost> replay(const QList<StockEvent> &events);
    // The cost that one more unit issued after all events would carry; zeros when there is none.
    static IssueCost quoteNext(const QList<StockEvent> &events);

    static constexpr double kEpsilon = 0.000001;
    static inline const QString kQuoteReference = QStringLiteral("__fifo_quote__");
};
