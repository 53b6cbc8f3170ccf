/*
 * Declares three forms that are opened through a static show() and awaited for an optional result,
 * where none means that the user backed out. The add sheet reaches products only through the
 * function types below, each of which returns a task, so a lookup may take its time without
 * blocking the interface. The other two forms work only on the data passed to them.
 */
#pragma once

#include "models/purchasing_items/purchase_draft.h"
#include "models/purchasing_items/purchase_search_product_model.h"
#include "models/shortages/shortage_conversion.h"
#include "models/shortages/shortage_item_model.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

// Forward declarations are enough, as the classes below hold only pointers to these types.
class BarcodeWedgeScope;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

using ProductLookup = std::function<QCoro::Task<std::optional<PurchaseSearchProductModel>>()>;
using CodeResolver = std::function<QCoro::Task<std::optional<PurchaseSearchProductModel>>(QString code)>;
using ProductSearch = std::function<QCoro::Task<QList<PurchaseSearchProductModel>>(QString query)>;

// Picks one product by search or scan and takes an optional quantity and note. Touches neither the
// database nor the controller: it is handed its search and scans, and closes with a value.
class AddShortageSheet : public QWidget {
    Q_OBJECT
public:
    // Any of the three functions may be empty; the matching way of finding a product then does
    // nothing or finds nothing.
    AddShortageSheet(ProductSearch search, QSet<QString> listedProductIds,
                     std::optional<PurchaseSearchProductModel> initialProduct, ProductLookup cameraScan,
                     CodeResolver codeResolver, QWidget *parent = nullptr);
    ~AddShortageSheet() override;

    static QCoro::Task<std::optional<ShortageDraftInput>> show(QWidget *context,
                                                               std::optional<PurchaseSearchProductModel> initialProduct,
                                                               CodeResolver codeResolver, ProductLookup cameraScan,
                                                               ProductSearch search, QSet<QString> listedProductIds);

    void _onQueryChanged(const QString &text);
    void _onGunCode(const QString &code);
    void _scanWithCamera();
    void _submit();
    void choose(std::optional<PurchaseSearchProductModel> product);
    // Returns a reference to the live member, so it changes with the next choice or scan.
    const std::optional<PurchaseSearchProductModel> &chosen() const { return chosen_; }
    BarcodeWedgeScope *wedgeScope() const { return scope_; }

    // The pause after the last keystroke before a search starts (300 ms); tests shorten it.
    static int &debounceMs();

private:
    QCoro::Task<void> _scan(ProductLookup lookup);
    QCoro::Task<void> runSearch(QString text, quint64 generation);
    void render();
    void renderResults();

    ProductSearch search_;
    // Ids of products already on the shortages list, used only to mark hits.
    QSet<QString> listed_;
    ProductLookup cameraScan_;
    CodeResolver codeResolver_;
    // Decides the page: search while empty, entry once set.
    std::optional<PurchaseSearchProductModel> chosen_;
    // Hits of the last accepted search, in the order of the visible rows.
    QList<PurchaseSearchProductModel> results_;
    // True from the keystroke that arms the timer until an answer is accepted or the query becomes
    // too short.
    bool searching_ = false;
    // True while a gun or camera lookup is running; at most one runs at a time.
    bool scanning_ = false;
    // Number of the newest search. Raising it makes the answers of older ones void.
    quint64 generation_ = 0;
    // Single-shot; restarted by each keystroke of a long enough query.
    QTimer timer_;
    BarcodeWedgeScope *scope_ = nullptr;
    QStackedWidget *views_ = nullptr;
    QLineEdit *searchField_ = nullptr;
    QToolButton *scanButton_ = nullptr;
    QProgressBar *busy_ = nullptr;
    QLabel *noResults_ = nullptr;
    QListWidget *resultsView_ = nullptr;
    QLabel *chosenName_ = nullptr;
    QLineEdit *quantityField_ = nullptr;
    QLineEdit *noteField_ = nullptr;
};

// Changes the requested quantity and the note of one listed row.
class EditShortageDialog : public QWidget {
    Q_OBJECT
public:
    explicit EditShortageDialog(const ShortageItemModel &row, QWidget *parent = nullptr);
    // The row is taken by value, so the caller's copy need not outlive the wait.
    static QCoro::Task<std::optional<ShortageEditResult>> show(QWidget *context, ShortageItemModel row);
    void _save();

private:
    QLineEdit *quantityField_ = nullptr;
    QLineEdit *noteField_ = nullptr;
};

// Asks which of the purchase workspace's tabs the converted lines go into.
class PurchaseTabPickerDialog : public QWidget {
    Q_OBJECT
public:
    PurchaseTabPickerDialog(int activeIndex, QList<PurchaseDraftSlot> tabs, QWidget *parent = nullptr);
    // Returns the zero-based index of the chosen tab.
    static QCoro::Task<std::optional<int>> show(QWidget *context, int activeIndex, QList<PurchaseDraftSlot> tabs);
};
