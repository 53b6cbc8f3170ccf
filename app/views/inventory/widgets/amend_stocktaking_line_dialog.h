#pragma once

#include "models/organization_products/organization_product_model.h"
#include "models/stocktaking/stocktaking_product_model.h"
#include "services/stocktaking/stocktaking_line_amendment_api.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>

class LedgerRangeError;
class LiveCostPriceSuggestion;
class MyTextField;
class QCheckBox;
class QLabel;
class QPushButton;

// Boxes per strip and pill of a product; 0 where the product has no such packaging.
struct _PackagingRatios {
    double stripsPerBox = 0;
    double pillsPerBox = 0;
};

// The corrected count of one approved line in boxes, strips and pills, and optionally a new cost
// and public price. Closes its dialog with the request body, or nothing when cancelled.
class _AmendLineForm : public QWidget {
    Q_OBJECT
public:
    _AmendLineForm(StocktakingProductModel line, _PackagingRatios ratios, QWidget *parent = nullptr);

    static QString _formatQty(double value);
    static double _parse(const QString &text);
    // Digits, an optional point and digits; either run may be empty.
    double _countedTotal() const;
    bool _quantityFitsLedger() const;
    bool _costFitsLedger() const;
    // "Review": the body, or none (with the reason shown) when the figures cannot be sent.
    std::optional<nlohmann::ordered_json> _submit();
    void setSuggestionContext(std::optional<OrganizationProduct> context);

    MyTextField *_packs = nullptr;
    MyTextField *_strips = nullptr;
    MyTextField *_pills = nullptr;
    MyTextField *_cost = nullptr;
    MyTextField *_sell = nullptr;

private:
    void refresh();
    MyTextField *numberField(const QString &name, const QString &caption, const QString &start);

    StocktakingProductModel line_;
    _PackagingRatios ratios_;
    std::optional<OrganizationProduct> _suggestionContext;
    QLabel *total_ = nullptr;
    LedgerRangeError *quantityError_ = nullptr;
    LedgerRangeError *costError_ = nullptr;
    QWidget *suggestionHost_ = nullptr;
    LiveCostPriceSuggestion *suggestion_ = nullptr;
};

// The server's preview of a correction for confirmation; "Apply correction" waits for the
// negative-stock acknowledgement when the correction leaves the item below zero.
class _AmendConfirmSheet : public QWidget {
    Q_OBJECT
public:
    explicit _AmendConfirmSheet(StocktakingLineAmendmentPreview preview, QWidget *parent = nullptr);
    bool _acknowledged = false;

private:
    StocktakingLineAmendmentPreview preview_;
    QPushButton *apply_ = nullptr;
};

class AmendStocktakingLineDialog {
public:
    AmendStocktakingLineDialog() = delete;
    // The request body the form closes with; none when cancelled, dismissed or the screen is gone.
    static QCoro::Task<std::optional<nlohmann::ordered_json>> collect(QWidget *context, StocktakingProductModel line);
    // True only when the user applies the correction; a blocked preview shows the blocked dialog.
    static QCoro::Task<bool> confirm(QWidget *context, StocktakingLineAmendmentPreview preview);
    static QCoro::Task<void> _showBlocked(QWidget *context, QString message);
    static QCoro::Task<_PackagingRatios> _packagingRatios(QString productId);
};
