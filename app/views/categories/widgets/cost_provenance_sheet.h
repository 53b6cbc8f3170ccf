#pragma once

#include "models/organization_products/cost_layer_provenance.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class OrganizationProductsService;

// Where one product's cost comes from: the cost figure in use, the quantity on hand and its value,
// and one card per cost layer, newest first. A user with "cost_price_correct" corrects a receipt's
// unit cost from its card. "fifo" as the cost basis shows the next pack's cost and marks its
// receipt; any other basis shows the average.
class CostProvenanceSheet : public QWidget {
    Q_OBJECT
public:
    using QuoteFifo = std::function<QCoro::Task<std::optional<double>>()>;
    struct Args {
        QString organizationId;
        QString productId;
        QString productName;
        double onHand = 0;
        std::function<void()> onCorrected;
        QString costBasis = QString::fromLatin1("average");
        std::optional<double> fifoUnitCost;
        QuoteFifo quoteFifo;
    };

    // A dialog (radius 24, at most 620 × 720) on desktop, a bottom sheet elsewhere; completes when closed.
    static QCoro::Task<void> show(QWidget *context, QString organizationId, QString productId, QString productName,
                                  double onHand, std::function<void()> onCorrected,
                                  QString costBasis = QString::fromLatin1("average"),
                                  std::optional<double> fifoUnitCost = std::nullopt, QuoteFifo quoteFifo = {});

    CostProvenanceSheet(Args args, bool desktop, QWidget *parent = nullptr);

    // The oldest layer that is no disposal and still has units on the shelf; −1 when none.
    static int nextUnitLayerIndex(const QList<CostLayerProvenance> &layers);
    // For a stocktaking recorded as ordinary movements: how many ledger layers share its description.
    static int _siblingCount(const CostProvenance &provenance, const CostLayerProvenance &layer);
    static bool _canCorrect();

    bool isLoading() const { return loading_; }
    const std::optional<CostProvenance> &provenance() const { return provenance_; }

private:
    bool isFifo() const { return args_.costBasis == QLatin1String("fifo"); }
    QCoro::Task<void> _load();
    QCoro::Task<void> _correct(CostProvenance provenance, CostLayerProvenance layer);
    void reload();
    void render();
    QWidget *buildContent();
    QWidget *emptyState(const QString &objectName, const QString &glyph, QColor color, const QString &text,
                        const QString &action = QString(), std::function<void()> onAction = {});

    Args args_;
    bool desktop_;
    std::optional<CostProvenance> provenance_;
    bool loading_ = true;
    std::optional<double> _fifoUnitCost;
    int generation_ = 0;
    QLabel *primaryLabel_ = nullptr;
    QLabel *primaryValue_ = nullptr;
    QLabel *quantityLabel_ = nullptr;
    QLabel *quantityValue_ = nullptr;
    QLabel *valueLabel_ = nullptr;
    QLabel *valueValue_ = nullptr;
    QLabel *shelfAverage_ = nullptr;
    QVBoxLayout *content_ = nullptr;
};

// The correction of one layer's unit cost with a live preview of the new average. Closes with the
// entered unit cost (unrounded) or nothing.
class _CostCorrectionDialog : public QWidget {
    Q_OBJECT
public:
    _CostCorrectionDialog(CostProvenance provenance, CostLayerProvenance layer, double onHand, QWidget *parent = nullptr);

    std::optional<double> enteredValue() const { return entered_; }
    // The average with the layer's unit cost replaced by the entered one.
    std::optional<double> previewAverage() const;
    // The trimmed text as a finite real number; none otherwise.
    static std::optional<double> readCost(const QString &text);

private:
    void refreshPreview();

    CostProvenance provenance_;
    CostLayerProvenance layer_;
    double onHand_;
    std::optional<double> entered_;
    QLineEdit *field_ = nullptr;
    QLabel *averageNew_ = nullptr;
    QLabel *valueNew_ = nullptr;
    QPushButton *save_ = nullptr;
};
