#pragma once

#include "bindings/lifecycle.h"
#include "models/purchasing_items/purchase_draft.h"
#include "models/purchasing_items/purchase_search_product_model.h"
#include "models/shortages/shortage_conversion.h"
#include "models/shortages/shortage_item_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AuthController;
class PurchasingItemsService;
class ShortagesService;
class ShortagesWatch;

// The state of the shortages page: the pharmacy's live shortage list, its loading and error state,
// the search text, the multiple selection, the conversion into purchase lines and its undo. Every
// change ends with changed().
class ShortagesController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    ShortagesController(AuthController *auth, PurchasingItemsService &purchasing, ShortagesService &service,
                        QObject *parent = nullptr);
    ~ShortagesController() override;

    void onInit() override { listen(); }
    void onClose() override;

    QList<ShortageItemModel> items;
    bool loading = true;
    std::optional<QString> error;
    QSet<QString> selectedIds;
    bool selectionMode = false;
    QString query;
    bool converting = false;
    QStringList lastConvertedIds;

    std::optional<QString> organizationId() const;

    void listen();
    QList<ShortageItemModel> visibleItems() const;
    void setQuery(const QString &text);
    void startSelection();
    void toggleSelected(const QString &id);
    bool isSelected(const QString &id) const { return selectedIds.contains(id); }
    void clearSelection();
    void selectAll();
    void exitSelection();
    QList<ShortageItemModel> conversionTargets() const;

    struct AddResult {
        std::optional<QString> error;
        bool wasNew = false;
    };
    QCoro::Task<AddResult> addShortage(QString productId, QString productName, std::optional<QString> organizationProductId,
                                       std::optional<double> quantity, std::optional<QString> note);
    QCoro::Task<std::optional<QString>> updateShortage(QString id, QString note, std::optional<double> quantity);
    QCoro::Task<std::optional<QString>> removeShortages(QStringList ids);
    QCoro::Task<std::optional<QString>> restoreShortages(QStringList ids);
    QCoro::Task<std::optional<QString>> undoLastConversion();
    void dismissUndo();

    QCoro::Task<std::optional<PurchaseSearchProductModel>> productForScannedCode(QString code);
    QCoro::Task<QList<PurchaseSearchProductModel>> searchProducts(QString query);

    // Null when no pharmacy is selected or there is nothing to convert; a failed lookup throws.
    QCoro::Task<std::optional<ShortageConversion>> buildConversion(QSet<QString> productIdsInTab,
                                                                   QList<ShortageItemModel> targets);
    static PurchaseDraftSlot slotFor(const ShortageConversion &conversion);
    void rememberConversion(QStringList convertedIds);

    // The time limit of the employee lookup (8 s); tests shorten it.
    int employeeLookupMs = 8000;
    // The signed-in user's id; by default the user the auth controller holds. Tests replace it.
    std::function<std::optional<QString>()> currentUserId;
    // The owners of a scanned code, best first; by default the catalogue's code lookup.
    std::function<QCoro::Task<QStringList>(QString code)> productIdsForCode;

signals:
    void changed();

private:
    QCoro::Task<std::optional<QString>> _resolveEmployeeId(QString organizationId);
    void refresh() { emit changed(); }

    QPointer<AuthController> auth_;
    PurchasingItemsService &purchasing_;
    ShortagesService &service_;
    QPointer<ShortagesWatch> subscription_;
};
