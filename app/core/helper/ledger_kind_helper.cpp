/*
 * Maps a stored ledger kind to a colour and an Arabic label by scanning a constant table, and
 * gives a grey badge to a missing kind or one the table does not hold.
 */
#include "core/helper/ledger_kind_helper.h"

namespace {
struct KindRow {
    // Must stay null-terminated: fromUtf16 gets no length below and reads up to the terminator.
    const char *kind;
    QRgb argb;
    const char16_t *label;
};

constexpr KindRow kKinds[] = {
    {"sale", 0xFF2E7D32, u"بيع"},
    {"sale_return", 0xFFC62828, u"مرتجع بيع"},
    {"supplier_payment", 0xFFC62828, u"دفعة مورّد"},
    {"supplier_return", 0xFF2E7D32, u"مرتجع مورّد"},
    {"expense", 0xFFC62828, u"مصروف"},
    {"profit_withdrawal", 0xFFC62828, u"سحب أرباح"},
    {"transfer_in", 0xFF2E7D32, u"تحويل وارد"},
    {"transfer_out", 0xFFC62828, u"تحويل صادر"},
    {"debt_collection", 0xFF2E7D32, u"تحصيل دين"},
    {"opening_balance", 0xFF1565C0, u"افتتاحي"},
    {"count_adjustment", 0xFFEF6C00, u"جرد"},
    {"other_income", 0xFF2E7D32, u"دخل آخر"},
    {"capital_contribution", 0xFF1565C0, u"رأس مال"},
    {"capital_withdrawal", 0xFFC62828, u"سحب رأس مال"},
    {"loan_take", 0xFF1565C0, u"قرض"},
    {"loan_repay", 0xFFC62828, u"سداد قرض"},
    {"employee_advance", 0xFF6A1B9A, u"سلفة موظف"},
};
constexpr QRgb kOtherColor = 0xFF666666;
} // namespace

LedgerKindBadge LedgerKindHelper::badge(const std::optional<QString> &kind)
{
    if (kind) {
        for (const KindRow &row : kKinds) {
            // The match is exact and case-sensitive: "sale" gives the green badge, "Sale" falls
            // through to the grey one.
            if (*kind == QLatin1String(row.kind))
                return {QColor::fromRgba(row.argb), QString::fromUtf16(row.label)};
        }
    }
    return {QColor::fromRgba(kOtherColor), QStringLiteral(u"حركة أخرى")};
}
