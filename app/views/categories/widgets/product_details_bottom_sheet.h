#pragma once

#include "models/organization_products/organization_product_model.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QVBoxLayout;

// One product of the pharmacy, read-only: picture, stock and status, prices and cost with the
// margin, catalogue details, every code it scans by, and its expiry. Codes copy to the clipboard;
// the average cost opens its provenance; the edit action (when given) closes the sheet first.
class ProductDetailsBottomSheet : public QWidget {
    Q_OBJECT
public:
    // A dialog (radius 24, at most 600 × 700) on desktop, a bottom sheet elsewhere. Does not wait.
    static void show(QWidget *context, const OrganizationProduct &product, std::function<void()> onEdit = {});

    ProductDetailsBottomSheet(OrganizationProduct product, std::function<void()> onEdit, bool desktop, QWidget *parent = nullptr);

    struct _LinkedGtin {
        QString value;
        QString packagingNote;
        bool primary = false;
    };
    // The text and colour of a stockStatus value.
    static std::pair<QString, QColor> statusLook(const QString &stockStatus);
    std::optional<double> displayedCost() const { return displayedCost_; }
    // Finished loads (lookup names, cost, codes), for tests.
    int finishedLoads() const { return finishedLoads_; }

private:
    QCoro::Task<void> _resolveLookupNames();
    QCoro::Task<void> _loadAvgCost();
    QCoro::Task<void> _loadCodes();
    void render();
    void openCostProvenance();
    void copy(const QString &label, const QString &value);
    QWidget *picture();
    QWidget *section(const QString &objectName, const QString &glyph, const QString &title);
    void row(QWidget *section, const QString &objectName, const QString &label, const QString &value,
             QColor color = QColor(), bool bold = false, const QString &trailing = QString(), std::function<void()> onTap = {});
    void copyRow(QWidget *section, const QString &objectName, const QString &label, const QString &value);

    OrganizationProduct product_;
    std::function<void()> onEdit_;
    bool desktop_;
    std::optional<QString> groupName_;
    std::optional<QString> dosageFormName_;
    std::optional<double> displayedCost_;
    QList<_LinkedGtin> linkedGtins_;
    QStringList alternativeBarcodes_;
    QVBoxLayout *body_ = nullptr;
    int finishedLoads_ = 0;
};
