// The GS1 capture of the purchase workspace: a scanned GS1 code fills the expiry and the lot of the
// item form and links its GTIN to the chosen product, or chooses the product it belongs to.
#include "views/purchasing_items/screens/purchasing_items_screen.h"

#include "bindings/registry.h"
#include "core/localization/app_language.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/utils/gs1_parser.h"
#include "core/utils/gtin_helper.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "services/products/products_service.h"
#include "views/products/widgets/gtin_link_feedback.h"

#include <QPointer>

namespace {

// The products service of the registry, else one of its own.
ProductsService &productsService()
{
    // Built on the first call, even when the registry supplies the service, and kept until the
    // program ends, so a returned reference stays valid across a wait.
    static ProductsService fallback;
    if (Registry::hasInstance() && Registry::instance().isRegistered<ProductsService>())
        return Registry::instance().get<ProductsService>();
    return fallback;
}

} // namespace

// ---- GS1 capture ----

QCoro::Task<void> PurchasingItemsScreen::_runGs1Capture()
{
    // The screen can be destroyed while the coroutine waits; the QPointer then turns null, whereas
    // a raw this would dangle.
    QPointer<PurchasingItemsScreen> self(this);
    // Ask this after every co_await and before touching a member.
    const auto gone = [&self] { return !self || !self->controller_; };
    auto scanning = _scanWithCamera();
    const std::optional<QVariantMap> answer = co_await std::move(scanning);
    if (gone() || !answer)
        co_return;
    const QString code = answer->value(QStringLiteral("value")).toString();
    // Trimming serves only this test; the parser gets the code exactly as it was scanned.
    if (code.trimmed().isEmpty())
        co_return;
    const Gs1ScanResult scan = Gs1Parser::parse(code);
    // An empty batch counts as no batch. A code with only a lot passes this test, skips the GTIN
    // part and reaches the last lines.
    if (!scan.gtin && !scan.expiry && !(scan.batch && !scan.batch->isEmpty())) {
        startDetached(AppSnackBar::warning(tx(u"لم يتم العثور على رمز GS1", u"No GS1 code detected", u"GS1 kodu bulunamadı"),
                                           std::nullopt, this),
                      this);
        co_return;
    }
    // Reads controller_ through the screen, so call it only while gone() is false. Without a
    // scanned expiry it leaves the field and the error alone.
    const auto applyExpiry = [&] {
        if (scan.expiry) {
            controller_->expireDateField.set(formatDdMmYyyy(*scan.expiry));
            controller_->clearError();
        }
    };
    // Set before any question is asked, so the expiry stays in the form even if the user declines
    // the link.
    applyExpiry();
    if (scan.gtin) {
        const QString gtin = *scan.gtin;
        const std::optional<PurchaseSearchProductModel> &selected = controller_->selectedProduct;
        // A chosen product with an empty id is handled like no choice at all.
        if (selected && !selected->productId.isEmpty()) {
            // Copies, because selected refers to the controller's live state, which can change
            // during the waits below.
            const QString productId = selected->productId;
            const QString name = selected->productName;
            ConfirmDialogArgs confirm;
            confirm.message = GtinLinkFeedback::confirmMessage(name);
            auto asking = AppConfirmDialog::show(this, ConfirmKind::info, GtinLinkFeedback::confirmTitle(), confirm);
            const bool yes = co_await std::move(asking);
            if (gone() || !yes)
                co_return;
            GtinAttachOutcome outcome;
            // A hook, when set, takes the place of the service for this call.
            if (hooks_.attachGtin) {
                auto linking = hooks_.attachGtin(productId, gtin);
                outcome = co_await std::move(linking);
            } else {
                auto linking = productsService().attachGtin(productId, gtin);
                outcome = co_await std::move(linking);
            }
            if (gone())
                co_return;
            // Another product may have been chosen during the wait. If A was linked and B is now
            // selected, the GTIN must not land on B; the outcome is still shown.
            const bool stillSelected = controller_->selectedProduct && controller_->selectedProduct->productId == productId;
            if (stillSelected &&
                (outcome.status == GtinAttachStatus::created || outcome.status == GtinAttachStatus::alreadyLinked))
                controller_->setCapturedGtin(GtinHelper::canonicalCode(gtin));
            GtinLinkFeedback::showOutcome(this, outcome.status, outcome.conflictProductName);
        } else {
            // Stays empty when no product has this GTIN; the user is then asked to choose one, and
            // the lot is still filled.
            std::optional<QString> owner;
            if (hooks_.findProductIdByGtin) {
                auto finding = hooks_.findProductIdByGtin(gtin);
                owner = co_await std::move(finding);
            } else {
                auto finding = productsService().findProductIdByGtin(gtin);
                owner = co_await std::move(finding);
            }
            if (gone())
                co_return;
            if (!owner) {
                startDetached(AppSnackBar::info(tx(u"اختر صنفاً أولاً ثم التقط", u"Select an item first, then capture",
                                                   u"Önce bir ürün seçin, sonra tarayın"),
                                                std::nullopt, this),
                              this);
            } else {
                // Falls back to the code as scanned when it cannot be normalized, so the search
                // always has a text.
                const QString text = GtinHelper::normalizeGtin(gtin).value_or(gtin);
                controller_->onSearchChanged(text, false);
                auto selecting = controller_->selectScannedCode(text);
                const bool hit = co_await std::move(selecting);
                if (gone())
                    co_return;
                // A hit alone is not enough: the selected product must be the owner found above,
                // or the GTIN would be noted for a different one.
                if (hit && controller_->selectedProduct && controller_->selectedProduct->productId == *owner)
                    controller_->setCapturedGtin(GtinHelper::canonicalCode(gtin));
                // Choosing the product loaded its own suggested expiry; the scanned one wins.
                applyExpiry();
            }
        }
    }
    if (gone())
        co_return;
    if (scan.batch && !scan.batch->isEmpty())
        controller_->lotNumberField.set(*scan.batch);
}
