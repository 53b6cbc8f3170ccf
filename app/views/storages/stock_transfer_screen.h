#pragma once

#include "models/organization_products/organization_product_model.h"
#include "models/organization_storages/organization_storage_model.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class CategoryDropdownManual;
class ProductPickSearch;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// One line of the stock transfer list.
struct _CartLine {
    QString organizationProductId;
    QString productName;
    double quantity = 0;
};

// Collects product lines and moves them from one storage of the pharmacy to another.
class StockTransferScreen : public QWidget {
    Q_OBJECT
public:
    explicit StockTransferScreen(QWidget *parent = nullptr);

    // How long the screen waits for the first list of storages (tests shorten it).
    static int &storageWaitMs();

    void _loadDeps();
    QCoro::Task<void> _searchProducts(QString query);
    // A scanned code chooses the product only (its rescue by search included).
    QCoro::Task<void> _onBarcodeScanned(QString code);
    void _addToCart();
    void _removeFromCart(int index);
    QCoro::Task<void> _submit();
    static QString _fmtCartQty(double quantity);

    bool loading() const { return loading_; }
    bool submitting() const { return submitting_; }
    const QList<_CartLine> &lines() const { return lines_; }
    const QList<OrganizationStorageModel> &storages() const { return storages_; }
    std::optional<QString> sourceId() const { return source_; }
    std::optional<QString> destinationId() const { return destination_; }
    std::optional<QString> chosenProductId() const { return chosenId_; }
    std::optional<QString> chosenProductName() const { return chosenName_; }
    // The names a storage picker offers: all kept storages except the other picker's choice.
    QStringList storageOptions(bool source) const;
    void chooseStorage(bool source, const QString &name);
    void chooseProduct(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> _finishLoad(QList<OrganizationStorageModel> storages);
    void render();
    void renderPickers();
    void renderLines();
    QString storageName(const std::optional<QString> &id) const;

    std::optional<QString> organizationId_;
    QList<OrganizationStorageModel> storages_;
    ProductPickSearch *picker_ = nullptr;
    std::optional<QString> source_, destination_;
    std::optional<QString> chosenId_, chosenName_;
    QList<_CartLine> lines_;
    bool loading_ = true;
    bool submitting_ = false;
    std::optional<QString> loadError_;
    bool started_ = false;

    QStackedWidget *pages_ = nullptr;
    QLabel *errorBanner_ = nullptr;
    QLabel *onlyMainBanner_ = nullptr;
    QWidget *form_ = nullptr;
    QComboBox *sourcePicker_ = nullptr;
    QComboBox *destinationPicker_ = nullptr;
    CategoryDropdownManual *productPicker_ = nullptr;
    QLineEdit *_qty = nullptr;
    QPlainTextEdit *_notes = nullptr;
    QPushButton *addButton_ = nullptr;
    QWidget *linesPanel_ = nullptr;
    QLabel *linesHeading_ = nullptr;
    QVBoxLayout *lineTiles_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *execute_ = nullptr;
};
