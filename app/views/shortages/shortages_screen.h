#pragma once

#include "controllers/shortages/shortages_controller.h"
#include "models/purchasing_items/purchase_draft.h"
#include "models/purchasing_items/purchase_search_product_model.h"
#include "models/shortages/shortage_item_model.h"
#include "services/report_export_service.h"
#include "services/shortages_export/shortages_export.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BarcodeWedgeScope;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ShortageItemCard;


enum class _ShortagesShareAction { pdf, excel, print, whatsapp, copy };

// The toolbar's menu of the five ways to send or export the list.
class _ShareMenu : public QToolButton {
    Q_OBJECT
public:
    explicit _ShareMenu(std::function<void(_ShortagesShareAction)> onSelected, QWidget *parent = nullptr);
    void retranslate();

private:
    std::function<void(_ShortagesShareAction)> onSelected_;
};

// The page of the shortage list: the live list with search and selection, adding by search or
// scan, editing and removing rows, sharing and export, and turning the list into lines of a
// purchase tab with undo.
class ShortagesScreen : public QWidget {
    Q_OBJECT
public:
    // With no controller the page creates its own from the registry's services.
    explicit ShortagesScreen(ShortagesController *controller = nullptr, QWidget *parent = nullptr);
    ~ShortagesScreen() override;

    ShortagesController *controller() const { return controller_; }

    // What the page reaches outside itself; tests replace them.
    struct Platform {
        std::function<QCoro::Task<ExportResult>(QString base, QStringList headers, QList<QStringList> rows, QString title)> exportPdf;
        std::function<QCoro::Task<ExportResult>(QString base, QStringList headers, QList<QStringList> rows)> exportExcel;
        std::function<QCoro::Task<ExportResult>(QStringList headers, QList<QStringList> rows, QString title)> printTable;
        std::function<QCoro::Task<bool>(QUrl url)> openLink;
        std::function<QCoro::Task<bool>(QString text)> shareText;
        std::function<QCoro::Task<std::optional<QVariantMap>>(QWidget *context)> cameraScan;
        std::function<QCoro::Task<bool>(QString productName)> confirmRemove;
        // Opens the purchase workspace on the given tab; false when it cannot be opened.
        std::function<QCoro::Task<bool>(int tabIndex)> openPurchaseWorkspace;
    };
    static Platform &platform();
    static void resetPlatform();

    void _onGunCode(const QString &code);
    QCoro::Task<void> _scanAndAdd();
    QCoro::Task<std::optional<PurchaseSearchProductModel>> _resolveScannedCode(QString code);
    QCoro::Task<std::optional<PurchaseSearchProductModel>> _scanWithCamera();
    QCoro::Task<void> _add(std::optional<PurchaseSearchProductModel> initialProduct = std::nullopt);
    QCoro::Task<void> _edit(ShortageItemModel row);
    QCoro::Task<void> _remove(ShortageItemModel row);
    QCoro::Task<void> _convert();
    QCoro::Task<void> _undo();
    QCoro::Task<void> _runExport(_ShortagesShareAction action);

    QString _buildMessage() const;
    ShortagesExportTable _buildTable() const;
    static std::optional<QString> _pharmacyName();
    static QString _formatDate(const QDate &date);
    // The click-to-chat link with the message as its "text" parameter; none when the configured
    // address is not a web address.
    static std::optional<QUrl> whatsAppLink(const QString &message);

    bool addSheetOpen() const { return addSheetOpen_; }
    bool scanning() const { return scanning_; }
    bool chainStockAvailable() const { return chainStockAvailable_; }
    BarcodeWedgeScope *wedgeScope() const { return scope_; }
    // Which body is shown: "loading", "error", "empty" or "list".
    QString bodyKind() const { return bodyKind_; }

    // Puts the built lines into the chosen cached purchase tab (ahead of its lines when it holds
    // data, as the whole tab otherwise) and makes it the active one.
    static QCoro::Task<void> placeIntoCachedTabs(std::optional<QString> organizationId, PurchaseDraftSlot built, int index);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void render();
    void renderToolbar();
    void renderBody();
    void retranslate();
    QCoro::Task<std::optional<PurchaseSearchProductModel>> _runScan(std::function<QCoro::Task<std::optional<PurchaseSearchProductModel>>()> lookup);
    QCoro::Task<void> _addScannedCode(QString code);
    QCoro::Task<void> _sendOnWhatsApp(QString message);
    void _reportExport(const ExportResult &result);
    QCoro::Task<void> _resolveChainStockGate();

    std::unique_ptr<ShortagesController> owned_;
    QPointer<ShortagesController> controller_;
    bool addSheetOpen_ = false;
    bool scanning_ = false;
    bool chainStockAvailable_ = false;
    QString bodyKind_;

    BarcodeWedgeScope *scope_ = nullptr;
    QLineEdit *search_ = nullptr;
    QToolButton *scan_ = nullptr;
    _ShareMenu *share_ = nullptr;
    QPushButton *addWide_ = nullptr;
    QToolButton *addIcon_ = nullptr;
    QWidget *selectionRow_ = nullptr;
    QLabel *selectedCount_ = nullptr;
    QPushButton *selectAll_ = nullptr;
    QPushButton *clearSelection_ = nullptr;
    QToolButton *exitSelection_ = nullptr;
    QWidget *undoBar_ = nullptr;
    QLabel *undoText_ = nullptr;
    QPushButton *undo_ = nullptr;
    QToolButton *undoClose_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QLabel *errorText_ = nullptr;
    QLabel *errorTitle_ = nullptr;
    QPushButton *refresh_ = nullptr;
    QLabel *emptyTitle_ = nullptr;
    QLabel *emptyHint_ = nullptr;
    QScrollArea *list_ = nullptr;
    QVBoxLayout *cards_ = nullptr;
    QHash<QString, ShortageItemCard *> cardById_;
    QWidget *convertBar_ = nullptr;
    QPushButton *convert_ = nullptr;
    QPushButton *selectMode_ = nullptr;
};

// The shortages page on its route.
void registerShortagesRoutes();
