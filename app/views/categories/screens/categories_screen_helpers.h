/*
 * Gathers the includes and the small inline functions shared by the catalogue screen's sources.
 * The service lookups turn a missing registry, registration or organization into a null or empty
 * result, which lets the coroutines end quietly before they use one. The remaining functions build
 * the busy indicator, classify scanned codes and turn the service's edit result into what the edit
 * dialog expects.
 */
#pragma once

#include "views/categories/screens/categories_screen.h"
#include "views/categories/widgets/catalogue_style.h"

#include "bindings/registry.h"
#include "controllers/organization_products/organization_products_controller.h"
#include "core/helper/currency_helper.h"
#include "core/helper/product_creation_confirm.h"
#include "core/localization/app_language.h"
#include "core/routers/route_table.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/barcode_validator.h"
#include "core/utils/detach.h"
#include "core/utils/display_cost.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/search_with_scanner.h"
#include "services/auth/auth_service.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/categories/widgets/catalogue_overlays.h"
#include "views/categories/widgets/pending_review_sheet.h"
#include "views/categories/widgets/product_card.h"
#include "views/categories/widgets/product_details_bottom_sheet.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/sync/first_sync_gate.h"

#include <syncdb/database.h>

#include <QDebug>

#include <algorithm>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The services and small builders the catalogue screen's sections share.
namespace catalogue_screen {

inline QString somethingWentWrong() { return tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"); }

// The registry is tested before the type, since asking for the instance presumes that one exists.
// The service stays owned by the registry.
inline AuthService *authService()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return nullptr;
    return &Registry::instance().get<AuthService>();
}

// Same lookup order as authService. Callers keep the raw pointer across suspensions, so the
// service has to outlive any dialog or request started with it.
inline PurchasingItemsService *purchasingItems()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<PurchasingItemsService>())
        return nullptr;
    return &Registry::instance().get<PurchasingItemsService>();
}

// An empty id is folded into "no organization", so callers need one test and never query with an
// empty key.
inline std::optional<QString> organizationId()
{
    std::optional<QString> id = currentOrganizationIdFromCache();
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

// The bar is centred by a stretch on either side, and the object name goes on the holder, not on
// the bar.
inline QWidget *spinner(QWidget *parent, const QString &objectName, QColor color, int size = 36)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(objectName);
    auto *h = new QHBoxLayout(holder);
    auto *bar = new QProgressBar(holder);
    // Equal minimum and maximum make QProgressBar show a moving busy indicator instead of a
    // percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    // The default size of 36 gives a bar 48 wide; the list footers pass 24 and get 36.
    bar->setFixedSize(size + 12, 6);
    bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; }").arg(color.name()));
    h->addStretch();
    h->addWidget(bar);
    h->addStretch();
    return holder;
}

// At least one digit is required and nothing else may appear: "40123" passes, "AB-12" and an empty
// text do not. Pass trimmed text, because a leading space already fails the match.
inline bool allDigits(const QString &code)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(code).hasMatch();
}

// The edit dialog's save: true when the change went to review, false when saved outright; a
// failure reaches the dialog as an error with its message.
inline QCoro::Task<bool> submitEdit(PurchasingItemsService *service, CreatePendingProductInput edited, CreatePendingProductInput loaded,
                             QString organizationId, QString productId)
{
    // The values are coroutine parameters taken by copy, so they stay alive while this call is
    // suspended. Both the edited and the loaded input go to the service.
    const Result<ProductEditOutcome> outcome =
        co_await service->updatePendingProduct(std::move(edited), std::move(loaded), organizationId, productId);
    // The failure has to be tested before value() is read; throwing carries its message out
    // through the awaited task.
    if (outcome.isLeft())
        throw std::runtime_error(outcome.failure().message().toStdString());
    co_return outcome.value() == ProductEditOutcome::queuedForReview;
}

} // namespace catalogue_screen
