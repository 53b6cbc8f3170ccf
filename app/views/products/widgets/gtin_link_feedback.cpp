/*
 * Supplies the confirmation wording for linking a GTIN and turns the outcome of the link into one
 * snack bar.
 */
#include "views/products/widgets/gtin_link_feedback.h"

#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"

#include <QWidget>

QString GtinLinkFeedback::confirmTitle()
{
    return tx(u"ربط باركود بالصنف", u"Link barcode to product", u"Barkodu ürüne bağla");
}

QString GtinLinkFeedback::confirmMessage(const QString &productName)
{
    // The sentence is translated in two halves around the name because word order differs: Turkish
    // names the catalogue before the product and puts the verb after it, while English does the
    // reverse.
    return tx(u"سيُربط الباركود الممسوح بـ«", u"The scanned barcode will be linked to \"", u"Taranan barkod, ortak katalogdaki \"") +
           productName + tx(u"» في الكتالوج المشترك.", u"\" in the shared catalog.", u"\" ürününe bağlanacak.");
}

// Returns without waiting for the snack bar, whose task is handed to startDetached together with
// the context. The switch has no default, so a status without a case shows nothing.
void GtinLinkFeedback::showOutcome(QWidget *context, GtinAttachStatus status, const std::optional<QString> &ownerName)
{
    switch (status) {
    case GtinAttachStatus::created:
        startDetached(AppSnackBar::success(tx(u"تم ربط الباركود (GTIN) بهذا الصنف", u"GTIN linked to this item", u"GTIN bu ürüne bağlandı"),
                                           std::nullopt, context),
                      context);
        return;
    case GtinAttachStatus::alreadyLinked:
        startDetached(AppSnackBar::info(tx(u"الباركود مربوط بهذا الصنف مسبقاً", u"GTIN already linked to this item", u"GTIN bu ürüne zaten bağlı"),
                                        std::nullopt, context),
                      context);
        return;
    case GtinAttachStatus::conflict: {
        // A missing owner and an empty name are treated alike, so the sentence keeps a visible
        // placeholder.
        const QString owner = ownerName && !ownerName->isEmpty() ? *ownerName : QStringLiteral("—");
        // For owner X the English text reads: This GTIN is already linked to X. Only a manager can
        // re-link it.
        startDetached(AppSnackBar::danger(tx(u"هذا الباركود مربوط بالصنف ", u"This GTIN is already linked to ", u"Bu GTIN zaten ") + owner +
                                              tx(u". لا يمكن إعادة ربطه إلا بواسطة مدير.", u". Only a manager can re-link it.",
                                                 u" ürününe bağlı. Yalnızca bir yönetici yeniden bağlayabilir."),
                                          std::nullopt, context),
                      context);
        return;
    }
    case GtinAttachStatus::invalid:
        startDetached(AppSnackBar::warning(tx(u"باركود GTIN غير صالح (فشل التحقق) — أعد المسح", u"Invalid GTIN (failed checksum) — re-scan",
                                              u"Geçersiz GTIN (sağlama hatası) — yeniden tarayın"),
                                           std::nullopt, context),
                      context);
        return;
    }
}
