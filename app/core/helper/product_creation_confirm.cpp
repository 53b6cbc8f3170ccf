/*
 * Asks for confirmation in the active language and suspends the caller until the dialog is
 * answered. It creates nothing and blocks nothing itself, so a caller has to await the result and
 * go on only when it is true.
 */
#include "core/helper/product_creation_confirm.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_confirm_dialog.h"

QCoro::Task<bool> confirmCreateNewProduct(QWidget *context)
{
    ConfirmDialogArgs args;
    args.message = tx(u"تأكد أنك بحثت عن الصنف جيداً أولاً. إنشاء صنف جديد بلا داعٍ قد يكرر صنفاً موجوداً في الكتالوج.",
                      u"Make sure you searched for the product first. Creating a new product unnecessarily may "
                      u"duplicate one already in the catalog.",
                      u"Önce ürünü aradığınızdan emin olun. Gereksiz yere yeni ürün oluşturmak, katalogda zaten var "
                      u"olan bir ürünü tekrarlayabilir.");
    args.confirmText = tx(u"إنشاء", u"Create", u"Oluştur");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const QString title = tx(u"إنشاء صنف جديد؟", u"Create a new product?", u"Yeni ürün oluşturulsun mu?");
    // args is moved into the call and must not be read after this line.
    const bool confirmed = co_await AppConfirmDialog::show(context, ConfirmKind::info, title, std::move(args));
    co_return confirmed;
}
