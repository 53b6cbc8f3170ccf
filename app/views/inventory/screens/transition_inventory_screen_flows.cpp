// The counting screen's flows that reach past the count lines: the uncounted products of the
// shown storage and the correction of a line of an approved stocktaking through the server.
#include "views/inventory/screens/transition_inventory_screen.h"

#include "controllers/stocktaking/stocktaking_details_controller.h"
#include "core/api_helper/http_client.h"
#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "services/stocktaking/stocktaking_line_amendment_api.h"
#include "services/stocktaking/stocktaking_service.h"
#include "views/inventory/widgets/amend_stocktaking_line_dialog.h"
#include "views/inventory/widgets/stocktaking_server_dialogs.h"
#include "views/inventory/widgets/uncounted_products_dialog.h"

namespace {

// The message is started, not awaited, so a flow goes on to its next step while the message is
// still on screen.
void snack(QWidget *screen, AppSnackBarType type, const QString &text)
{
    startDetached(AppSnackBar::show(screen, text, type), screen);
}

QString somethingWentWrong() { return tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"); }

} // namespace

// Does nothing until a stocktaking id and the service are both present. The dialog gets the
// storage now shown, and onDone is empty because nothing here reacts to its end.
QCoro::Task<void> TransitionInventoryScreen::_openUncountedDialog()
{
    if (!stocktakingId_ || !services_.stocktakings)
        co_return;
    UncountedProductsDialog::Inputs inputs;
    inputs.stocktakingId = *stocktakingId_;
    // The loaded stocktaking's own organization wins. The cached current one stands in only while
    // no stocktaking is loaded, and an empty string is passed when neither is known.
    inputs.organizationId = _stocktaking ? _stocktaking->organizationId
                                         : currentOrganizationIdFromCache().value_or(QString());
    inputs.userId = SessionContext::userId().value_or(QString());
    inputs.showStorage = _storageTabsVisible();
    inputs.storageId = targetStorage();
    inputs.storageName = storageName(inputs.storageId);
    inputs.onDone = [] {};
    co_await UncountedProductsDialog::show(this, inputs, *services_.stocktakings);
}

// Runs in four steps, each able to end the flow: collect the new values, ask the server for a
// preview, let the manager confirm it, then send the amendment.
QCoro::Task<void> TransitionInventoryScreen::_openAmendLine(StocktakingProductModel line)
{
    if (!line.id || line.id->isEmpty())
        co_return;
    if (!isManager()) {
        snack(this, AppSnackBarType::warning,
              tx(u"تعديل جرد معتمد متاح لمدير الصيدلية فقط.", u"Only the pharmacy manager can amend an approved count.",
                 u"Onaylanmış bir sayımı yalnızca eczane müdürü düzeltebilir."));
        co_return;
    }
    const QString lineId = *line.id;
    // A second call for a line whose amendment is still open ends here, while other lines can be
    // amended meanwhile. The id stays in the set from before the first dialog until the end of the
    // flow.
    if (_amendingLineIds.contains(lineId))
        co_return;
    _amendingLineIds.insert(lineId);
    // Becomes null if the screen is destroyed during one of the waits below, so it is tested after
    // them before the screen is used again.
    QPointer<TransitionInventoryScreen> self(this);
    StocktakingLoader loader(this);
    try {
        const std::optional<nlohmann::ordered_json> body = co_await AmendStocktakingLineDialog::collect(this, line);
        if (body && self) {
            StocktakingLineAmendmentApi api(HttpClient::shared());
            loader.show();
            const StocktakingLineAmendmentPreview preview = co_await api.preview(lineId, line.stocktakingId, *body);
            loader.hide();
            if (self && !preview.answered) {
                snack(this, AppSnackBarType::danger, somethingWentWrong());
            } else if (self) {
                const bool confirmed = co_await AmendStocktakingLineDialog::confirm(this, preview);
                if (confirmed && self) {
                    loader.show();
                    // The collected body is const, so a copy takes the extra key. "force" is added
                    // only when the preview the manager has just confirmed carried warnings;
                    // otherwise the body goes out exactly as it was previewed.
                    nlohmann::ordered_json sent = *body;
                    if (preview.hasWarnings())
                        sent["force"] = true;
                    const StocktakingLineAmendmentResult result = co_await api.amend(lineId, line.stocktakingId, sent);
                    loader.hide();
                    if (self) {
                        // An unknown outcome is tested before the server's message and the general
                        // error, because the correction may already be applied and the user must
                        // check the movements before trying again.
                        if (result.amended)
                            snack(this, AppSnackBarType::success,
                                  tx(u"تم تصحيح جرد الصنف.", u"The item's count was corrected.", u"Ürünün sayımı düzeltildi."));
                        else if (result.outcomeUnknown())
                            snack(this, AppSnackBarType::danger,
                                  tx(u"انقطع الطلب. راجع حركات الصنف قبل إعادة المحاولة — قد يكون التصحيح قد نُفّذ فعلاً.",
                                     u"The request was interrupted. Check the item's movements before trying again — the "
                                     u"correction may already have been applied.",
                                     u"İstek kesildi. Tekrar denemeden önce ürünün hareketlerini kontrol edin — düzeltme "
                                     u"zaten uygulanmış olabilir."));
                        else if (result.message && !result.message->trimmed().isEmpty())
                            snack(this, AppSnackBarType::danger, *result.message);
                        else
                            snack(this, AppSnackBarType::danger, somethingWentWrong());
                    }
                }
            }
        }
    } catch (const std::exception &e) {
        // The exception ends here and is not rethrown, so control still reaches the release of the
        // line id below.
        AppErrors::report(e, QStringLiteral("transition_inventory_screen._openAmendLine"));
        loader.hide();
        if (self)
            snack(this, AppSnackBarType::danger, somethingWentWrong());
    }
    // Also reached when the user cancelled before the loader was shown, or after it was hidden, so
    // hide() has to accept repeated calls.
    loader.hide();
    // Without this the line could not be amended again from this screen. The early returns at the
    // top come before the insert and so have nothing to release.
    if (self)
        _amendingLineIds.remove(lineId);
}
