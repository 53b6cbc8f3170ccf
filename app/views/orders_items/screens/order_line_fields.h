#pragma once

#include "core/widgets/my_text_field.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QVBoxLayout;
class QWidget;

// The pieces the add-line and edit-line forms share: their labelled fields, the expiry picker
// and the number readers of the trimmed texts.
namespace OrderLineForm {
MyTextField *field(QWidget *owner, QVBoxLayout *column, const QString &label, const QString &hint, TextKeyboard keyboard,
                   const QString &name, const QString &suffix = QString());
// The read-only expiry field with its calendar; a tap runs onTap.
MyTextField *expiryField(QWidget *owner, QVBoxLayout *column, const QString &name, std::function<void()> onTap);
// The discount hint: "0 (percentage)" in the active language.
QString discountHint();
// The expiry picker from now to 1 January 2100, opened on the chosen date or a year from now.
QCoro::Task<std::optional<QDate>> pickExpiry(QWidget *context, std::optional<QDateTime> chosen);
// "yyyy-MM-dd".
QString ymd(const QDate &date);
// A whole number, none when the text is not one (1.5 is not).
std::optional<int> wholeNumber(const QString &text);
// A decimal number, none when the text is not one.
std::optional<double> decimal(const QString &text);
} // namespace OrderLineForm
