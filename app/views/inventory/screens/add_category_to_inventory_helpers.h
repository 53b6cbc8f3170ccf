/*
 * Shared texts, limits and small converters for the count line form's source files, kept inline so
 * that several of them can include this header without duplicate definitions. The texts are
 * functions rather than constants, so tx runs again whenever one is needed.
 */
#pragma once

#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/my_text_field.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The texts and small readers the count line form's sections share.
namespace count_line_form {

// Prices whose absolute value is not above this are treated as zero and shown as an empty field.
inline constexpr double kZero = 0.000001;

inline QString selectItemText() { return tx(u"اختر الصنف", u"Select item", u"Ürün Seç"); }
inline QString costTooLarge()
{
    return tx(u"سعر التكلفة أكبر من أن يُسجَّل — تأكّد أنه ليس باركوداً", u"Cost price is too large to record — check it isn't a barcode",
              u"Maliyet fiyatı kaydedilemeyecek kadar büyük — barkod olmadığını kontrol edin");
}
inline QString quantityTooLarge()
{
    return tx(u"الكمية أكبر من أن تُسجَّل — تأكّد أنها ليست باركوداً", u"Quantity is too large to record — check it isn't a barcode",
              u"Miktar kaydedilemeyecek kadar büyük — barkod olmadığını kontrol edin");
}
inline QString stripsMissing()
{
    return tx(u"لم يُحدَّد عدد الأشرطة في العلبة لهذا الصنف", u"Strips per box is not defined for this item",
              u"Bu ürün için kutudaki şerit sayısı tanımlanmamış");
}
inline QString pillsMissing()
{
    return tx(u"لم يُحدَّد عدد الحبوب في العلبة لهذا الصنف", u"Pills per box is not defined for this item",
              u"Bu ürün için kutudaki tablet sayısı tanımlanmamış");
}
inline QString existingItemNotice()
{
    return tx(u"هذا الصنف موجود مسبقاً، تم اختياره.", u"This item already exists. Existing item selected.",
              u"Bu ürün zaten mevcut. Mevcut ürün seçildi.");
}

// Messages never hold the flow that shows them.
inline void showSnack(QCoro::Task<void> task) { startDetached(std::move(task)); }

// Turns a missing, zero or negative count into 0, so callers can test for > 0 before dividing: 10
// stays 10, while no value and -3 both give 0.
inline qint64 perBox(const std::optional<qint64> &count) { return count && *count >= 1 ? *count : 0; }

// Empty text, a fraction such as "1.5" and a number beyond the int range all give nullopt, while "
// 12 " gives 12. Callers can thus tell a missing number from a typed 0.
inline std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// The name becomes the Qt object name, by which the field can be found or styled. The parent owns
// the field.
inline MyTextField *numberField(const QString &name, const QString &hint, TextKeyboard keyboard, QWidget *parent, bool readOnly = false)
{
    MyTextField::Args args;
    args.hintText = hint;
    args.keyboardType = keyboard;
    args.readOnly = readOnly;
    auto *f = new MyTextField(args, parent);
    f->setObjectName(name);
    return f;
}


} // namespace count_line_form
