/*
 * Gives the point of sales screen's source files what they share: their includes, look-ups of two
 * controllers, a test for text inputs, a few translated words and the builder of a column card.
 * The look-ups go through the registry at each call and hold nothing themselves, so a caller sees
 * a controller as soon as it is registered. The builders keep no state either; what they make
 * belongs to whoever places it.
 */
#pragma once

#include "views/pos/screens/point_of_sales_screen.h"
#include "views/pos/widgets/custom_payment_way.h"

#include "bindings/registry.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/organization_products/organization_products_controller.h"
#include "core/helper/currency_helper.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/barcode_wedge.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/keyboard_hub.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/cache/app_storage.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_section_card.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_switch.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/list_view_numbers.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/period_date_field.h"
#include "services/terminal/terminal_operator_state.h"
#include "views/ads/screens/desktop_shell.h"
#include "models/pos/pos_cost_basis.h"
#include "views/categories/widgets/category_dropdown_manual.h"
#include "views/categories/widgets/cost_provenance_sheet.h"
#include "services/fifo_cogs_service/fifo_cogs_service.h"
#include "views/pos/widgets/pos_header_section.h"
#include "views/pos/widgets/invoice_status_section.h"
#include "views/pos/widgets/pos_item_entry_sections.h"
#include "views/pos/widgets/pos_product_tool_buttons.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/shell/header.h"
#include "views/sync/first_sync_gate.h"
#include "views/storages/widgets/product_stock_breakdown_sheet.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

// The controllers and small builders the point of sales screen's sections share.
namespace pos_screen {

// Answers null when there is no registry yet or the controller is not registered in it, so callers
// test the pointer before use. The registry's existence is asked first, and the instance is
// reached only after that.
inline DrawerScreenController *drawerController()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<DrawerScreenController>())
        return nullptr;
    return &Registry::instance().get<DrawerScreenController>();
}

// Follows the same null rule as drawerController(): without a catalogue the item entry still
// renders, just without search callbacks.
inline OrganizationProductsController *catalogueController()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<OrganizationProductsController>())
        return nullptr;
    return &Registry::instance().get<OrganizationProductsController>();
}

// The three text widgets and the spin box share no text base class in Qt, so each is tried in
// turn. A null pointer fails all the casts and gives false, which lets a caller pass the focus
// widget unchecked. Read-only inputs count too.
inline bool isTextInput(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

inline QString cancelText() { return tx(u"إلغاء", u"Cancel", u"İptal"); }
inline QString deleteText() { return tx(u"حذف", u"Delete", u"Sil"); }
inline QString doneText() { return tx(u"تم", u"Done", u"Tamam"); }
inline QString selectItemText() { return tx(u"اختر الصنف", u"Select item", u"Ürün Seç"); }
inline QString quickSaleText() { return tx(u"بيع سريع", u"Quick Sale", u"Hızlı Satış"); }

// The child scrolls inside the card while the pinned widget, when given, stays in view beneath it.
// Both are taken over by the card, but the card itself is returned without a parent: the caller
// must put it in a layout or delete it.
inline QWidget *card(QWidget *child, QWidget *pinned = nullptr)
{
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("pos_column_card"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // The rule is bound to the object name; a bare declaration would be inherited by the widgets
    // inside and give them the same background and corners.
    frame->setStyleSheet(QStringLiteral("#pos_column_card { background: %1; border-radius: 16px; }")
                             .arg(ColorsManager::white().name()));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(8, 8, 8, 8);
    auto *scroll = new QScrollArea(frame);
    // Lets the child follow the width of the viewport; otherwise it would keep its own size
    // whatever the column's.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(child);
    // The stretch gives the scroll area the height left over, so the pinned widget takes what it
    // needs.
    column->addWidget(scroll, 1);
    if (pinned)
        column->addWidget(pinned);
    return frame;
}

} // namespace pos_screen
