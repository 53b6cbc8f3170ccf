#pragma once

#include "views/reports/screens/categories/item_report_screen.h"

#include "core/widgets/app_tappable.h"
#include "models/reports/inventory_report_models.h"
#include "models/reports/report_entity.h"

#include <QPointer>

#include "controllers/reports/inventory_report_controller.h"

// The stocktaking reports: the totals over the approved stocktakings and one card per stocktaking
// of the pharmacy, whatever its status; a card opens the stocktaking's lines.
class InventoryReportsScreen : public ItemReportScreen {
    Q_OBJECT
public:
    explicit InventoryReportsScreen(QVariantMap arguments = {}, QWidget *parent = nullptr);

    static QString _formatDate(const std::optional<QDateTime> &date);
    static QString _formatQuantity(double value);
    static QString _formatMoney(double value);
    // The three summary figures (title and value only).
    static QList<Report> _summaryReports(const InventoryReportSummaryModel &summary);
    // The status label and colour of a stocktaking (compared without regard to letter case).
    static QString statusLabel(const QString &status);
    static QColor statusColor(const QString &status);
    // The label and value lines of a stocktaking's card, in order.
    static QList<QPair<QString, QString>> cardLines(const InventoryReportCardModel &card, bool canViewCost);
    void _openInventoryDetails(const InventoryReportCardModel &card);

protected:
    QString pageTitle() const override;
    QString sectionTitle() const override { return pageTitle(); }
    std::optional<QString> breadcrumbPage() const override { return std::nullopt; }
    int desktopInset() const override { return 32; }
    void attach() override;
    void renderBody(QVBoxLayout *body) override;

private:
    QPointer<InventoryReportController> controller_;
};

// One stocktaking's card: its status pill, its lines and a chevron; a tap opens its lines.
class _InventorySummaryCard : public AppTappable {
    Q_OBJECT
public:
    _InventorySummaryCard(InventoryReportCardModel card, Callback onTap, QWidget *parent = nullptr);
    const InventoryReportCardModel &card() const { return card_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    InventoryReportCardModel card_;
};

// A title on a full-width rounded card.
QWidget *_SectionHeader(const QString &title, QWidget *parent);
// An inventory box icon above a message on a full-width rounded card.
QWidget *_EmptyStateCard(const QString &message, QWidget *parent);
// A label at the start and its value at the end, sharing the width.
QWidget *_CardValueRow(const QString &label, const QString &value, QWidget *parent);
