/*
 * Maps each failure reason to one sentence in the active language, adding the failure's own
 * message only for an invalid invoice and for the unknown case.
 */
#include "views/manual_invoices/widgets/manual_invoice_failure_text.h"

#include "core/localization/app_language.h"

QString manualInvoiceFailureText(const ManualInvoiceFailure &failure)
{
    // A missing message becomes an empty string, so an invalid invoice without one reads just
    // "Check the invoice: ".
    const QString message = failure.message.value_or(QString());
    // There is no default label, so a compiler that checks enum switches can point out a reason
    // added later without a text.
    switch (failure.reason) {
    case ManualInvoiceFailureReason::notManager:
        return tx(u"فقط مدير الصيدلية يستطيع إنشاء الفواتير اليدوية", u"Only the pharmacy manager can create manual invoices",
                  u"Manuel faturaları yalnızca eczane yöneticisi oluşturabilir");
    case ManualInvoiceFailureReason::invalid:
        return tx(u"راجع الفاتورة: ", u"Check the invoice: ", u"Faturayı kontrol edin: ") + message;
    case ManualInvoiceFailureReason::notFound:
        return tx(u"هذه الفاتورة لم تعد موجودة", u"This invoice no longer exists", u"Bu fatura artık mevcut değil");
    case ManualInvoiceFailureReason::offline:
        return tx(u"تحتاج اتصالاً بالإنترنت — الفواتير اليدوية محفوظة على السيرفر",
                  u"You need an internet connection — manual invoices are kept on the server",
                  u"İnternet bağlantısı gerekiyor — manuel faturalar sunucuda tutulur");
    case ManualInvoiceFailureReason::serverUnavailable:
        return tx(u"السيرفر لا يدعم الفواتير اليدوية بعد — يحتاج تحديثاً",
                  u"The server does not offer manual invoices yet — it needs updating",
                  u"Sunucu manuel faturaları henüz desteklemiyor — güncellenmesi gerekiyor");
    // Leaves the switch for the general text below; with the message "timeout" the English result
    // is "Could not save the invoice: timeout".
    case ManualInvoiceFailureReason::unknown:
        break;
    }
    return tx(u"تعذّر حفظ الفاتورة: ", u"Could not save the invoice: ", u"Fatura kaydedilemedi: ") + message;
}
