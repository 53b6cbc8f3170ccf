/*
 * Wording for the add-product dialog, each text built by a call to tx with its Arabic, English and
 * Turkish forms in that order. A product name is joined on after translation.
 */
#pragma once

#include "core/localization/app_language.h"

#include <QLatin1Char>
#include <QString>

// The texts that the add-product dialog's form and its save both show.
namespace add_product_dialog_texts {

// The Arabic text where a text has no Turkish form.
inline QString arOnly(const QString &ar, QStringView en)
{
    // The Arabic text is passed twice, in its own place and in the Turkish one.
    return tx(ar, en, ar);
}

inline QString itemNameText() { return tx(u"اسم الصنف", u"Item Name", u"Ürün Adı"); }
inline QString isRequiredText() { return tx(u"مطلوب", u"is required", u"gerekli"); }
inline QString productWord() { return tx(u"منتج", u"product", u"ürün"); }
inline QString barcodeText() { return tx(u"الباركود", u"Barcode", u"Barkod"); }
inline QString strengthText() { return arOnly(QStringLiteral("التركيز"), u"Strength"); }
inline QString unitText() { return tx(u"وحدة", u"Unit", u"Birim"); }
inline QString saveText() { return tx(u"حفظ", u"Save", u"Kaydet"); }

inline QString alreadyRegisteredText(const QString &name)
{
    // The name goes in double quotes, so for X the English text ends: registered to "X".
    return tx(u"المنتج موجود مسبقًا: هذا الباركود مسجل باسم ", u"Product already exists: this barcode is registered to ",
              u"Ürün zaten mevcut: bu barkod şu ürüne kayıtlı: ")
           + QLatin1Char('"') + name + QStringLiteral("\".");
}

inline QString ownerDisplayName(const QString &name)
{
    // A name made up of spaces trims to empty, so the product word stands in for it.
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? productWord() : trimmed;
}

} // namespace add_product_dialog_texts
