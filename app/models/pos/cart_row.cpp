/*
 * Finds, reads and writes the cells of a cart row by label. Visible cells are labelled with a
 * column title in one of three languages and are matched against all three, while hidden cells
 * carry one fixed label. Writing changes the first matching cell in place or appends a new one, so
 * cell order depends on the order of writes and cells must be looked up by label, not by position.
 */
#include "models/pos/cart_row.h"

#include "core/localization/app_language.h"
#include "core/utils/business_math.h"
#include "core/utils/money.h"

#include <cmath>

namespace {
struct Titles {
    const char16_t *ar;
    const char16_t *en;
    const char16_t *tr;
};

// Indexed by the integer value of Column, so the entries must stand in the order of that enum. A
// changed translation also stops matching rows that were labelled with the old wording.
const Titles kTitles[PosCartRow::kVisibleColumns] = {
    {u"الصنف", u"Item", u"Ürün"},
    {u"الكمية الحالية", u"Current Quantity", u"Mevcut Miktar"},
    {u"عدد العلب", u"Number of Boxes", u"Kutu Sayısı"},
    {u"عدد الأشرطة", u"Number of Strips", u"Şerit Sayısı"},
    {u"عدد الحبوب", u"Number of Pills", u"Hap Sayısı"},
    {u"الإجمالي الفعلي", u"Actual Total", u"Gerçek Toplam"},
    {u"السعر", u"Price", u"Fiyat"},
    {u"المبلغ", u"Amount", u"Tutar"},
};

// The pointer leads into the row's own storage, so it holds only while the row lives and is not
// modified.
const CartCell *findLabel(const CartRow &row, const QString &label)
{
    for (const CartCell &cell : row)
        if (cell.label == label)
            return &cell;
    return nullptr;
}
} // namespace

QString PosCartRow::title(Column column)
{
    const Titles &t = kTitles[int(column)];
    return tx(t.ar, t.en, t.tr);
}

QList<QString> PosCartRow::titles()
{
    QList<QString> out;
    for (int i = 0; i < kVisibleColumns; ++i)
        out << title(Column(i));
    return out;
}

QList<QString> PosCartRow::cardTitles()
{
    // Removing by the enum's index works because titles() lists the columns in enum order, without
    // gaps.
    QList<QString> out = titles();
    out.removeAt(int(Column::actualTotal));
    return out;
}

QString PosCartRow::text(const CartRow &row, Column column)
{
    // Rows keep the titles of the language they were written in: a row written before a language
    // switch must still read back its quantities and amounts.
    const Titles &t = kTitles[int(column)];
    for (const CartCell &cell : row)
        if (cell.label == QStringView(t.ar) || cell.label == QStringView(t.en) || cell.label == QStringView(t.tr))
            return cell.value;
    return {};
}

void PosCartRow::setText(CartRow &row, Column column, const QString &value)
{
    const Titles &t = kTitles[int(column)];
    for (CartCell &cell : row)
        if (cell.label == QStringView(t.ar) || cell.label == QStringView(t.en) || cell.label == QStringView(t.tr)) {
            // Only the value changes; the label keeps the language it was written in, which text()
            // still recognises.
            cell.value = value;
            return;
        }
    row.append(CartCell{title(column), value});
}

QString PosCartRow::hidden(const CartRow &row, const QString &label)
{
    const CartCell *cell = findLabel(row, label);
    return cell ? cell->value : QString();
}

void PosCartRow::setHidden(CartRow &row, const QString &label, const QString &value)
{
    for (CartCell &cell : row)
        if (cell.label == label) {
            cell.value = value;
            return;
        }
    row.append(CartCell{label, value});
}

double PosCartRow::parseNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString PosCartRow::priceText(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return text;
    const std::optional<double> value = parseDecimalText(text);
    // The tolerance absorbs binary rounding noise: "2.5" is within it and becomes "2.50", whereas
    // "2.505" lies half a cent from the nearest cent and is returned as typed, apart from the
    // outer blanks.
    if (!value || !std::isfinite(*value) || std::fabs(Money::roundCents(*value) - *value) > 1e-9)
        return text;
    return Money::centsText(*value);
}

double PosCartRow::number(const CartRow &row, Column column)
{
    return parseNumber(text(row, column));
}
