#pragma once

#include "models/chain_stock/chain_stock_models.h"

#include <QDateTime>
#include <QToolButton>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The stock of the chain's other branches for one product: a circular button, shown only while
// chain transfers are available, that opens the sibling-branch sheet.
class ChainStockBtn : public QToolButton {
    Q_OBJECT
public:
    explicit ChainStockBtn(QString productId, QWidget *parent = nullptr);
    QString productId() const { return productId_; }
    bool available() const { return available_; }

    static std::optional<QString> _currentOrgId();
    QCoro::Task<void> _open();

private:
    QCoro::Task<void> _resolveAvailability();
    QString productId_;
    bool available_ = false;
};

// The age text and colour of the freshness chip, judged against now.
struct ChainStockFreshness {
    static qint64 ageMinutes(const QDateTime &updatedAt, const QDateTime &now);
    static QString label(qint64 ageMinutes);
    static QColor colour(qint64 ageMinutes);
    static bool stale(qint64 ageMinutes) { return ageMinutes >= 60; }
};

// The request dialog's quantity: a decimal of ASCII digits above 0, or none.
std::optional<double> parseChainRequestQuantity(const QString &text);
// A date as yyyy-MM-dd, zero-padded.
QString chainStockFormatDate(const QDateTime &date);

// The sheet's content (exposed for tests): title, freshness chip, sync hint, branch tiles.
QWidget *buildChainStockSheetBody(const ChainStockSnapshotView &view, const QString &productId, bool isDialog,
                                  QWidget *parent = nullptr);
