/*
 * Builds labelled inputs into a caller's column and turns their texts back into numbers and dates.
 * The field builders hand back the inner text field, so a form reads and fills it directly, while
 * the readers answer nullopt for text that does not parse.
 */
#include "views/orders_items/screens/order_line_fields.h"

#include "core/localization/app_language.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/labeled_text_field.h"

#include <QVBoxLayout>

#include <cmath>

namespace OrderLineForm {

MyTextField *field(QWidget *owner, QVBoxLayout *column, const QString &label, const QString &hint, TextKeyboard keyboard,
                   const QString &name, const QString &suffix)
{
    LabeledTextField::Args a;
    a.label = label;
    a.hint = hint;
    a.keyboardType = keyboard;
    a.suffixText = suffix;
    auto *labeled = new LabeledTextField(a, owner);
    labeled->field()->setObjectName(name);
    column->addWidget(labeled);
    return labeled->field();
}

// Typing is off, so a date gets in only through code. The same onTap goes to the text and to the
// calendar icon, so both react alike.
MyTextField *expiryField(QWidget *owner, QVBoxLayout *column, const QString &name, std::function<void()> onTap)
{
    LabeledTextField::Args a;
    a.label = tx(u"تاريخ الإنتهاء", u"Expiration Date", u"Son Kullanma Tarihi");
    a.hint = QStringLiteral("12/5/2023");
    a.readOnly = true;
    a.suffixIcon = QStringLiteral("calendar");
    a.onTap = onTap;
    a.onSuffixIconTap = onTap;
    auto *labeled = new LabeledTextField(a, owner);
    labeled->field()->setObjectName(name);
    labeled->field()->setCursor(Qt::PointingHandCursor);
    column->addWidget(labeled);
    return labeled->field();
}

QString discountHint()
{
    return QStringLiteral("0 (") + tx(u"نسبة مئوية", u"percentage", u"yüzde") + QLatin1Char(')');
}

QCoro::Task<std::optional<QDate>> pickExpiry(QWidget *context, std::optional<QDateTime> chosen)
{
    const QDate today = QDate::currentDate();
    // The fallback counts 365 days, not a calendar year: from 1 January 2024 it opens on 31
    // December 2024.
    const QDate initial = chosen ? chosen->date() : today.addDays(365);
    const std::optional<QDate> first = today;
    const std::optional<QDate> last = QDate(2100, 1, 1);
    const std::optional<QDate> picked = co_await CustomCalenderWidget::showDialog(context, initial, first, last);
    co_return picked;
}

QString ymd(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// Empty text and values beyond the int range also give nullopt; " 12 " gives 12.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> decimal(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace OrderLineForm
