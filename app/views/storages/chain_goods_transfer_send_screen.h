#pragma once

#include "models/chain_stock/chain_stock_models.h"
#include "models/chain_transfer/chain_transfer_draft.h"
#include "models/chain_transfer/chain_transfer_records.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class CategoryDropdownManual;
class ProductPickSearch;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The result of the quantity edit of one cart line: boxes rounded to three decimals, and the typed units.
struct _QtyEditResult {
    double quantity = 0;
    double boxes = 0;
    double strips = 0;
    double pills = 0;
};

// Edits one cart line's quantity in boxes, and in strips and pills where the product has them per box.
class _QtyEditDialog : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString title, quantityLabel, stripsLabel, pillsLabel, cancelText, saveText;
        QString boxesText, stripsText, pillsText;
        double stripsPerBox = 0, pillsPerBox = 0;
    };
    explicit _QtyEditDialog(Inputs inputs, QWidget *parent = nullptr);
    static double _num(const QLineEdit *input);
    _QtyEditResult _result() const;

private:
    Inputs inputs_;
    QLineEdit *_box, *_strip, *_pill;
};

// Prepares goods for a sibling branch of the chain (send mode) or asks one for goods (request mode),
// over numbered tabs kept as a draft per pharmacy and mode.
class ChainGoodsTransferSendScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChainGoodsTransferSendScreen(bool isRequest = false, QList<ChainReorderLine> prefillLines = {},
                                          std::optional<QString> prefillBranchId = std::nullopt,
                                          QWidget *parent = nullptr);
    ~ChainGoodsTransferSendScreen() override;

    static constexpr int kProductLimit = 1000;

    // Opening and tabs.
    void _loadDraft();
    QCoro::Task<void> _loadDeps();
    int _firstEmptyTabIndex() const;
    void _onTabChanged(int index);
    void _onAddTab();
    QCoro::Task<void> _onClearCurrentTabDraft();
    QCoro::Task<void> _onClearAllTabsDraft();
    void _clearCurrentTab();
    void _saveCurrentTabData();
    void _loadTabIntoFields();
    void _saveDraft();
    // The costs of organization products by id (first positive of average, cost, last purchase cost),
    // read in chunks under SQLite's parameter limit; ids without a positive cost are left out.
    static QCoro::Task<QHash<QString, double>> _prefillCosts(QStringList organizationProductIds);

    // Product entry and cart.
    QCoro::Task<void> _searchProducts(QString query);
    // A scanned code fills the picker only (its rescue by search included).
    QCoro::Task<void> _onBarcodeScanned(QString code);
    void _toggleRetail();
    void _addToCart();
    void _removeFromCart(int index);
    void chooseProduct(const QString &name);
    void chooseBranch(const QString &name);

    // Submission and the quantity edit of a cart line.
    QCoro::Task<void> _submit();
    QCoro::Task<void> _editCartQty(int index);

    // Views of the current tab.
    const QList<ChainTransferCartLine> &_cart() const { return _tabs[_selectedTab].cart; }
    std::optional<QString> _toBranchId() const;
    int _stripsDivisor() const;
    int _pillsDivisor() const;
    bool _retailExpanded() const;
    double _pendingQuantity() const;
    QList<bool> _tabsWithData() const;
    int _visibleTabCount() const;

    bool loading() const { return _loading; }
    bool submitting() const { return _submitting; }
    int selectedTab() const { return _selectedTab; }
    const QList<ChainTransferTabData> &tabs() const { return _tabs; }
    const QList<ChainSiblingBranch> &siblings() const { return _siblings; }
    std::optional<int> savedTabCount() const { return _savedTabCount; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void renderTabs();
    void renderEntry();
    void renderCart();
    void pick(const OrganizationProductModel &product);

    bool isRequest_;
    QList<ChainReorderLine> prefillLines_;
    std::optional<QString> prefillBranchId_;

    std::optional<QString> _orgId;
    QList<ChainSiblingBranch> _siblings;
    QList<OrganizationProductModel> _products;
    ProductPickSearch *picker_ = nullptr;
    QList<ChainTransferTabData> _tabs;
    int _selectedTab = 0;
    std::optional<int> _savedTabCount;
    bool _loading = true;
    bool _submitting = false;
    std::optional<QString> _error;
    bool started_ = false;
    bool built_ = false;

    QLineEdit *_qty = nullptr;
    QLineEdit *_strips = nullptr;
    QLineEdit *_pills = nullptr;
    QPlainTextEdit *_notes = nullptr;
    QStackedWidget *pages_ = nullptr;
    QLabel *errorBanner_ = nullptr;
    QWidget *noBranches_ = nullptr;
    QWidget *form_ = nullptr;
    QHBoxLayout *tabRow_ = nullptr;
    QComboBox *branchPicker_ = nullptr;
    CategoryDropdownManual *productPicker_ = nullptr;
    QLabel *qtyLabel_ = nullptr;
    QToolButton *retailToggle_ = nullptr;
    QWidget *retailBox_ = nullptr;
    QLabel *stripsNote_ = nullptr;
    QLabel *pillsNote_ = nullptr;
    QLabel *pendingLine_ = nullptr;
    QPushButton *addButton_ = nullptr;
    QWidget *cartPanel_ = nullptr;
    QLabel *cartHeading_ = nullptr;
    QVBoxLayout *cartTiles_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *submit_ = nullptr;
    QToolButton *menu_ = nullptr;
};
