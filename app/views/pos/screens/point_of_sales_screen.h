#pragma once

#include "controllers/pos/point_of_sales_screen_state.h"
#include "core/utils/barcode_wedge.h"
#include "core/utils/observable.h"
#include "views/pos/widgets/pos_invoice_section.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppSwitch;
class CategoryDropdownManual;
class PosItemInfoSection;
class PriceAndQuantityRow;
class ListViewNumbers;
class PosHeaderSection;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QKeyEvent;


// The layer over the whole screen while a scanned code is looked up: dims everything and takes every
// pointer event.
class ScanBusyOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ScanBusyOverlay(QWidget *parent);
    QString text() const;
    // While on, the pointer events meant for the screen under it are taken as if it were shown.
    void guardPointers(bool on);

protected:
    void paintEvent(QPaintEvent *) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *label_;
};

// The cashier's screen for sales and returns: invoice tabs with their drafts, the item entry, the cart
// and the header with today's figures. The state lives in PointOfSalesScreenState; this view renders
// it and owns the keyboard handlers while it exists.
class PointOfSalesScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kRoute = QStringLiteral("/point_of_sales_screen");

    struct Args {
        std::optional<QColor> primary;
        std::optional<QColor> secondary;
        PointOfSalesScreenState::Args state;
    };

    explicit PointOfSalesScreen(Args args = {}, QWidget *parent = nullptr);
    ~PointOfSalesScreen() override;

    PointOfSalesScreenState &state() const { return *state_; }
    PosHeaderSection *header() const { return posHeader_; }
    QColor primaryColor() const;

    // The live point-of-sale surface: shown, topmost and, inside the desktop shell, on its section.
    static bool isLivePosSurface(const std::optional<QString> &activeSectionRoute, bool inDesktopShell, bool topmost,
                                 bool inBackground);
    bool _isLivePosSurface() const;

    // Tab operations (the tab bar and the header's menu).
    void _onTabChanged(int index);
    void _onAddTab();
    QCoro::Task<void> _onCopyCurrentTabToAnother();
    QCoro::Task<std::optional<int>> _showCopyDestinationPicker(QList<int> destinations);
    void _copyCurrentTabTo(int index);
    QCoro::Task<void> _onClearCurrentTabDraft();
    QCoro::Task<void> _onClearAllTabsDraft();
    QCoro::Task<void> _pickInvoiceDate();

    // The save tap: the busy flag around the checks, the hand-off and the checkout dialog.
    QCoro::Task<void> _onSaveTap();
    QCoro::Task<void> _prepareAndShowPaymentDialog();

    bool _handlePosHotkeys(const QKeyEvent &event);
    void _requestLastLineFocus(const QString &field);
    void _autoOpenItemSearch();
    // Side roads into the item entry: a new product, an equivalent, the quick-sale panel.
    QCoro::Task<void> _openAddProductDialog(QString typedText);
    QCoro::Task<void> _onEquivalentSelected(QString productId);
    void _openQuickSale();

    // What the item entry, scanning, cart and checkout parts act on; observable by those sections.
    Observable<int> itemSearchOpenSignal{0};
    Observable<int> itemSearchCloseSignal{0};
    Observable<bool> scanBusy{false};
    Observable<std::optional<LastLineFocusRequest>> lastLineFocusRequest;
    // Which field of the last cart line has focus ("box", "strip", "pill", "price"), reported by the cart.
    std::optional<QString> lastLineFocusedField;
    BarcodeWedge &wedge();
    // The usual quantity of the selected product's sale lines, once read; none without history.
    std::optional<double> usualQuantity() const { return usualQuantity_; }

signals:
    // Hand-offs to the item entry, scanning and checkout parts.
    void addItemRequested();   // _addItemToInvoice
    void checkoutRequested();  // _onSaveTap
    void cameraScanRequested(); // _onBarcodeScan
    void wedgeCodeScanned(const QString &code);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void arrange();
    void render(quint32 sections);
    void renderTabs();
    void renderEntry();
    void buildCart();
    void buildScanning();
    // Puts a totals field's text into the state when it differs (typed, or restored after a scan).
    void _applyTotalsField(QLineEdit *field);
    QCoro::Task<void> _onBarcodeScan();
    QCoro::Task<std::optional<OrganizationProductModel>> _promptScanTieChoice(OrganizationProductModel first,
                                                                              OrganizationProductModel second);
    void renderCart();
    void renderDateRow();
    void retranslate();
    void bindField(QLineEdit *field, QString PosEntryTexts::*member);
    // Starts the catalogue's live product list when the catalogue controller is registered and empty.
    void _loadProducts();
    void _onShellSectionChanged();
    void _onOperatorChanged();
    bool _wedgeKey(const QKeyEvent &event);
    // Follows the scan-busy flag of the state: the layer goes up once the event loop turns with the
    // look-up still running, so that a look-up answered at once neither shows nor hides it (each of
    // which repaints the whole screen); until then the layer's pointer guard stands in for it.
    void _followScanBusy(bool busy);
    bool desktop() const;
    QLineEdit *entryField(const QString &name) const;

    Args args_;
    PointOfSalesScreenState *state_;
    std::unique_ptr<BarcodeWedge> wedge_;
    FocusedFieldGuard fieldGuard_;
    AppSwitch *autoAddToggle_ = nullptr;
    int wedgeHandler_ = 0;
    int hotkeyHandler_ = 0;
    int focusCounter_ = 0;
    int scanBusyTurn_ = 0;
    bool desktop_ = true;
    bool arranged_ = false;

    QWidget *pageHeader_ = nullptr;
    PosHeaderSection *posHeader_ = nullptr;
    QWidget *returnNote_ = nullptr;
    ListViewNumbers *tabBar_ = nullptr;
    QWidget *autoAddSlot_ = nullptr;
    QWidget *inputsSlot_ = nullptr;
    QWidget *infoSlot_ = nullptr;
    QWidget *costRowSlot_ = nullptr;
    CategoryDropdownManual *itemSearch_ = nullptr;
    PosItemInfoSection *itemInfo_ = nullptr;
    class PosSelectedProductTools *productTools_ = nullptr;
    PriceAndQuantityRow *costRow_ = nullptr;
    void buildItemEntry();
    void renderItemEntry();
    // The line typed in the entry joins the cart; a sale's quantity of ten times the product's usual
    // one or more joins it only once the user says so (declined, the typed figures stay).
    void _addTypedLine();
    QCoro::Task<void> _confirmQuantityThenAdd(QString organizationProductId, double entered, double usual);
    // The question of a quantity ten times the usual one or more: whether it stands as entered.
    QCoro::Task<bool> _quantityStands(double entered, double usual);
    // Before the checkout opens, every line whose quantity is ten times its product's usual one or
    // more, and not yet said to stand, is asked about in turn; false when one is to be corrected (its
    // card's quantity box then has the focus) or the cart moved on meanwhile.
    QCoro::Task<bool> _confirmFarLineQuantities();
    // What a card's box commits lands after the focus change that committed it; a checkout applies
    // what is still pending first, so that the sale holds the figures the boxes show.
    struct InlineEdit {
        int index;
        std::optional<QString> price, boxes, strips, pills;
    };
    QList<InlineEdit> pendingInlineEdits_;
    void _applyInlineEdits();
    // Reads the usual quantity of the selected product ahead of its line, so that adding asks at once.
    void _readUsualQuantity();
    QString usualQuantityFor_; // the organization product the usual quantity is of
    std::optional<double> usualQuantity_;
    bool askingAboutQuantity_ = false;
    QLabel *boxLabel_ = nullptr, *stripLabel_ = nullptr, *pillLabel_ = nullptr;
    QLabel *totalQtyLabel_ = nullptr, *unitPriceLabel_ = nullptr, *lineTotalLabel_ = nullptr;
    QLineEdit *boxField_ = nullptr, *stripField_ = nullptr, *pillField_ = nullptr;
    QLineEdit *totalQtyField_ = nullptr, *unitPriceField_ = nullptr, *lineTotalField_ = nullptr;
    QPushButton *negativeBar_ = nullptr;
    QWidget *addRow_ = nullptr;
    QPushButton *addButton_ = nullptr;
    QPushButton *editButton_ = nullptr;
    QPushButton *cancelEditButton_ = nullptr;
    QWidget *cartSection_ = nullptr;
    POSInvoiceSection *invoiceSection_ = nullptr;
    QPushButton *dateRow_ = nullptr;
    QLabel *dateNote_ = nullptr;
    QWidget *entryColumn_ = nullptr;
    QWidget *cartColumn_ = nullptr;
    QWidget *body_ = nullptr;
    ScanBusyOverlay *overlay_ = nullptr;
};
