/*
 * Gives the chain send screen its translated labels, its reading of typed numbers and a few small
 * builders for costs and captions. Typed text goes through number(), which maps anything
 * unreadable to 0, so callers can compare with zero and need no separate error path. The texts are
 * functions, so tx() is asked for the wording at the time of use and not once at startup.
 */
#pragma once

#include "views/storages/chain_goods_transfer_send_screen.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/business_math.h"
#include "core/utils/detach.h"
#include "core/utils/display_cost.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/custom_loading_widget.h"
#include "models/pos/invoice_tab_data.h"
#include "services/chain_transfer/chain_transfer_draft_service.h"
#include "services/chain_transfer/chain_transfer_service.h"
#include "services/organization_products/organization_products_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/categories/widgets/category_dropdown_manual.h"
#include "views/categories/widgets/product_details_bottom_sheet.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/shell/desktop_layout.h"
#include "views/storages/storage_screen_kit.h"
#include "views/storages/widgets/product_pick_search.h"
#include "views/sync/first_sync_gate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include <syncdb/database.h>

// The texts and small readers the chain send screen's sections share.
namespace chain_send_screen {

inline constexpr int kSqlChunk = 900; // below SQLite's 999 bound parameters

inline QString selectProductText() { return tx(u"اختر الصنف", u"Select product", u"Select product"); }
inline QString selectBranchText() { return tx(u"اختر الفرع", u"Select branch", u"Şube seçin"); }
inline QString quantityText() { return tx(u"الكمية", u"Quantity", u"Quantity"); }
inline QString boxText() { return tx(u"علبة", u"Box", u"Kutu"); }
inline QString stripsUndefinedText()
{
    return tx(u"لم يُحدَّد عدد الأشرطة في العلبة لهذا الصنف", u"Strips per box is not defined for this item",
              u"Bu ürün için kutudaki şerit sayısı tanımlanmamış");
}
inline QString pillsUndefinedText()
{
    return tx(u"لم يُحدَّد عدد الحبوب في العلبة لهذا الصنف", u"Pills per box is not defined for this item",
              u"Bu ürün için kutudaki tablet sayısı tanımlanmamış");
}
inline QString deleteText() { return tx(u"حذف", u"Delete", u"Sil"); }
inline QString doneText() { return tx(u"تم", u"Done", u"Tamam"); }
inline QString cancelText() { return tx(u"إلغاء", u"Cancel", u"İptal"); }

// Trims and parses with the C locale, so the decimal sign is a point: "1.5" gives 1.5, while "",
// "abc" and "1,5" give 0. A sign is kept, so callers that need a real amount must test for more
// than zero.
inline double number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}
// Empty, unreadable, zero and negative text all answer false.
inline bool positiveEntry(const QString &text) { return number(text) > 0; }

// Offers the average cost first, then the cost price, then the last purchase cost. An empty result
// is carried into the cart line, and renderCart then leaves out its cost row.
inline std::optional<double> costOf(const OrganizationProductModel &p)
{
    return firstPositiveCost({p.avgCostPrice, p.costPrice, p.lastPurchaseCost});
}

// Uses the same format as line quantities and adds no currency; renderCart appends the symbol
// itself.
inline QString fmtMoney(double v)
{
    return storage_kit::lineQty(v);
}

// The label has no parent, so the caller must place it in a layout or give it one.
inline QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace chain_send_screen
