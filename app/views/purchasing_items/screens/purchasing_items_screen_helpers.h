/*
 * Gives the sections of the purchasing screen small building blocks: widget makers, text
 * formatting, a clickable row and a lookup in the registry. They keep no state in common, so they
 * can be used in any order. Widgets made here belong to the parent passed in, while the controller
 * stays the registry's. Everything is inline, so several source files can include the header
 * without clashing definitions.
 */
#pragma once

#include "views/purchasing_items/screens/purchasing_items_screen.h"
#include "bindings/registry.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "core/widgets/quiet_updates.h"
#include "views/ads/screens/desktop_shell.h"
#include "core/helper/product_creation_confirm.h"
#include "core/localization/app_language.h"
#include "core/utils/barcode_validator.h"
#include "core/utils/keyboard_hub.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/utils/row_values.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "services/storages/storages_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/products/widgets/add_product_dialog.h"
#include "views/storages/widgets/product_stock_breakdown_sheet.h"
#include "views/sync/first_sync_gate.h"

#include <syncdb/database.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QToolButton>
#include "core/session/session_context.h"
#include "core/routers/app_navigator.h"
#include "core/routers/route_table.h"
#include "core/utils/business_math.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/styles/dark_mode.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/btn_widget.h"
#include "services/storages/storages_service.h"
#include "views/purchasing_items/screens/purchasing_invoicement_history_screen.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/purchasing_items/shared_drafts_watch.h"
#include "views/purchasing_items/widgets/purchase_draft_item_card.h"
#include "views/purchasing_items/widgets/purchase_drafts_inbox_sheet.h"

#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QToolButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

// The colours, labels and rows the purchasing screen's sections share.
namespace purchasing_screen {

// The value reads as alpha, red, green, blue: FF is opaque, then 02, 77, BF. fromRgba keeps that
// alpha byte.
inline const QColor kPurchaseBlue = QColor::fromRgba(0xFF0277BF);
inline const QColor kReturnGreen = QColor::fromRgba(0xFF07BD74);

// The parent owns the label. An empty name leaves the object name unset.
inline QLabel *boldLabel(const QString &text, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    // Changes a copy of the label's current font, so family and size stay as they were.
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Always two decimals with a point and no grouping or currency: 1234.5 gives "1234.50".
inline QString money(double amount) { return QString::number(amount, 'f', 2); }

// One row of the search results: the whole row selects its product.
class ResultRow : public QFrame {
public:
    // The callback may be empty; the row then ignores clicks.
    ResultRow(std::function<void()> onTap, QWidget *parent) : QFrame(parent), onTap_(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release, so pressing and sliding off the row cancels: in a row 40 pixels high, a
    // release at y = 45 does nothing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

// Null when there is no registry or no such controller in it, so test the result before use. The
// caller must not delete it.
inline DrawerScreenController *drawerController()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<DrawerScreenController>())
        return nullptr;
    return &Registry::instance().get<DrawerScreenController>();
}

inline const QString kSectionRoute = QStringLiteral("/purchasing_items_screen");

// Every type other than refund gives "payment".
inline QString variantName(PurchasingItemsScreenType type)
{
    return type == PurchasingItemsScreenType::refund ? QStringLiteral("refund") : QStringLiteral("payment");
}

} // namespace purchasing_screen
