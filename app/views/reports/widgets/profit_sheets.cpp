/*
 * Opens the profit sheets of a day, an employee and an invoice, and lists the invoices in tiles
 * that open the invoice sheet in turn. Each sheet turns its row into derivation steps, a badge and
 * a subtitle, puts a derivation card and a list into a ProfitSheetShell, and is shown through
 * showProfitSheet. The day and employee sheets first wait for the invoice numbers to be looked up.
 * Invoice lists can be long, so they are built page by page as the scroll position nears their
 * end, and pages far from the visible part hide their tiles while keeping their height.
 */
#include "views/reports/widgets/profit_sheets.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "services/reports/profitability_report_service.h"
#include "views/reports/widgets/profit_texts.h"
#include "views/reports/widgets/profit_view_parts.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kJoin = QStringLiteral(u"  ·  ");

// Differences up to half a hundredth count as rounding: 100 against 99.996 is equal, 100 against
// 99.99 is not. The steps then leave out the two lines about excluded sales.
bool excluded(double sales, double knownCostSales) { return std::fabs(sales - knownCostSales) > 0.005; }

// Leaves onTap empty, so the rows made from these steps have no action.
ProfitStep step(QString label, double value, ProfitStepKind kind, std::optional<QString> hint = std::nullopt)
{
    return ProfitStep{std::move(label), value, kind, std::move(hint), {}};
}

QString invoiceWord() { return tx(u"فاتورة", u"Invoice", u"Fatura"); }

// The column of one page of invoice tiles. A page no longer changes once built, yet the sheet around
// it asks its height at more than one width in each pass (the dialog's and its viewport's), and a box
// layout keeps the answer for one width only; here each width's answer is kept until the page
// changes, so that a pass costs a look-up per page instead of laying out its tiles again.
class PageColumn : public QVBoxLayout {
public:
    explicit PageColumn(QWidget *page) : QVBoxLayout(page) {}
    int heightForWidth(int width) const override { return heightsAt(width).first; }
    int minimumHeightForWidth(int width) const override { return heightsAt(width).second; }
    // Called by Qt when something in the page changes its size needs. The kept heights must go
    // with it, or the page would keep a height its tiles no longer have.
    void invalidate() override
    {
        heights_.clear();
        QVBoxLayout::invalidate();
    }

private:
    std::pair<int, int> heightsAt(int width) const
    {
        const auto kept = heights_.constFind(width);
        if (kept != heights_.cend())
            return *kept;
        // The box works out both heights for the width at once; its minimum asks for the height
        // again, which then finds it kept.
        const int height = QVBoxLayout::heightForWidth(width);
        // The second number is provisional and replaced on the next line. Without this entry the
        // minimum would call back into heightForWidth, which would find nothing kept and start
        // over without end.
        heights_.insert(width, {height, height});
        return heights_[width] = {height, QVBoxLayout::minimumHeightForWidth(width)};
    }
    // Maps a width to the height and the minimum height at that width. Mutable because Qt asks for
    // heights through const methods, and those fill it.
    mutable QHash<int, std::pair<int, int>> heights_;
};

// Sales value, the excluded sales and their known-cost subtotal when they differ, the cost of goods
// and the gross profit: the head of the day and employee derivations.
QList<ProfitStep> grossProfitSteps(double sales, double knownCostSales, double costOfGoods)
{
    // With sales of 100, of which 80 have a known cost, and a cost of 50, the lines are 100, minus
    // 20, equals 80, minus 50, equals 30. If all 100 had a known cost, they would be 100, minus
    // 50, equals 50.
    QList<ProfitStep> out;
    out << step(ProfitTexts::salesValue(), sales, ProfitStepKind::start);
    if (excluded(sales, knownCostSales)) {
        out << step(ProfitTexts::salesWithoutCost(), sales - knownCostSales, ProfitStepKind::subtract);
        out << step(ProfitTexts::salesWithKnownCost(), knownCostSales, ProfitStepKind::subtotal);
    }
    out << step(ProfitTexts::costOfGoodsSold(), costOfGoods, ProfitStepKind::subtract);
    // Gross profit starts from the sales with a known cost, not from all sales; otherwise sales
    // without a cost would count as pure profit.
    out << step(ProfitTexts::grossProfit(), knownCostSales - costOfGoods, ProfitStepKind::subtotal);
    return out;
}

// The bordered card of a list: its header row with an icon, a title and a count at the end, then
// the column the entries go into.
QVBoxLayout *listCard(QWidget *self, const QString &icon, const QString &title, int count)
{
    // The returned column already holds the header row. Its parentWidget() is the frame, which
    // callers use as the parent of the entries they add.
    auto *outer = new QVBoxLayout(self);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new ProfitCardFrame(self, 14);
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 8);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->setContentsMargins(0, 0, 0, 8);
    head->addWidget(ImageHelper::appSvgLabel(icon, profitAccent(), 18, frame));
    auto *t = profitLabel(title, 14, QFont::Bold, frame, profitMainText());
    t->setObjectName(QStringLiteral("listTitle"));
    head->addWidget(t, 1);
    auto *n = profitLabel(QString::number(count), 13, QFont::Bold, frame, profitMutedText());
    n->setObjectName(QStringLiteral("listCount"));
    head->addWidget(n);
    column->addLayout(head);
    return column;
}

QCoro::Task<QList<InvoiceProfitRow>> numbered(QList<InvoiceProfitRow> invoices)
{
    // Without their numbers (no database) the invoices are still listed, by their ids' short form.
    try {
        // The list is passed on without being moved, so that the catch below still has it whole to
        // return.
        co_return co_await _ProfitabilityReportService::numberedInvoices(invoices);
    } catch (const std::exception &) {
        co_return invoices;
    }
}

} // namespace

QString _formatQuantity(double quantity)
{
    // A whole quantity is written without decimals and any other with two: 3.0 gives 3, 2.5 gives
    // 2.50 and 0.333 gives 0.33.
    if (quantity == std::round(quantity))
        return QString::number(qint64(std::llround(quantity)));
    return QString::number(quantity, 'f', 2);
}

namespace {
// Pixels between two pairs on the same line; the next constant is the gap between two lines.
constexpr int kPairsAcross = 14;
constexpr int kPairsDown = 4;
QFont pairFont(const QFont &base, int pixelSize, int weight)
{
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}
} // namespace

ProfitFigurePairs::ProfitFigurePairs(QList<Pair> pairs, QWidget *parent) : PaintedTextWidget(parent), pairs_(std::move(pairs))
{
    setObjectName(QStringLiteral("figurePairs"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    labelFont_ = pairFont(font(), 11, QFont::Normal);
    valueFont_ = pairFont(font(), 12, QFont::Bold);
    QStringList spoken;
    // The pairs are painted and have no labels of their own that a screen reader could find, so
    // their texts are joined into the accessible name, as in "Cost: 6.00, Profit: 4.00".
    for (const auto &[label, value, color] : std::as_const(pairs_))
        spoken << label + QStringLiteral(": ") + value;
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

QStringList ProfitFigurePairs::values() const
{
    QStringList out;
    for (const auto &pair : pairs_)
        out << std::get<1>(pair);
    return out;
}

QColor ProfitFigurePairs::valueColor(qsizetype index) const
{
    // A default QColor() in a pair means the main text colour, which is looked up on each call
    // instead of being stored. The index must lie within the pairs.
    const QColor color = std::get<2>(pairs_.at(index));
    return color.isValid() ? color : profitMainText();
}

void ProfitFigurePairs::refont()
{
    // The sizes go with the fonts they were measured in; the next arrange() measures again.
    labelFont_ = pairFont(font(), 11, QFont::Normal);
    valueFont_ = pairFont(font(), 12, QFont::Bold);
    sizes_.clear();
}

// Flows the pairs into lines and returns the height they take; with placed given it also records
// where each text goes. Measuring and painting both come through here, so the height asked for and
// the text drawn agree. At width 200, pairs 90, 80 and 60 wide give one line with the first two,
// ending at 90 + 14 + 80 = 184. The third would end at 258 and starts a second line.
int ProfitFigurePairs::arrange(int width, QList<Placed> *placed) const
{
    // Text widths are measured once and kept until refont() clears them. Each QSize is a pair of
    // widths, not a real size: width() is that of the label with its two spaces, height() that of
    // the value.
    if (sizes_.size() != pairs_.size()) {
        const QFontMetrics label(labelFont_), value(valueFont_);
        sizes_.clear();
        for (const auto &[l, v, c] : pairs_)
            sizes_ << QSize(label.horizontalAdvance(l + QStringLiteral("  ")), value.horizontalAdvance(v));
    }
    const int lineHeight = std::max(QFontMetrics(labelFont_).height(), QFontMetrics(valueFont_).height());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = 0, y = 0;
    bool lineEmpty = true;
    for (const QSize &s : std::as_const(sizes_)) {
        const int w = s.width() + s.height();
        // The first pair of a line is placed even when it is wider than the line; wrapping it
        // would leave an empty line and not make it fit.
        if (!lineEmpty && x + kPairsAcross + w > width) {
            x = 0;
            y += lineHeight + kPairsDown;
            lineEmpty = true;
        }
        if (!lineEmpty)
            x += kPairsAcross;
        if (placed) {
            // Label then value in reading order; from the right edge in right-to-left.
            const int labelLeft = rtl ? width - x - s.width() : x;
            // With width 200, a label of 50 and a value of 40 at the start of a right-to-left
            // line, the label begins at 150 and the value at 110, to its left.
            const int valueLeft = rtl ? width - x - w : x + s.width();
            placed->append({QRect(labelLeft, y, s.width(), lineHeight), QRect(valueLeft, y, s.height(), lineHeight)});
        }
        x += w;
        lineEmpty = false;
    }
    // Without pairs the height is 0, not that of one empty line.
    return pairs_.isEmpty() ? 0 : y + lineHeight;
}

QSize ProfitFigurePairs::sizeHint() const
{
    int width = 0;
    // Run for its side effect: it fills sizes_, which the loop below reads. The hint is then the
    // width of all pairs on a single line, with a gap before each but the first.
    arrange(QWIDGETSIZE_MAX, nullptr);
    for (const QSize &s : std::as_const(sizes_))
        width += (width ? kPairsAcross : 0) + s.width() + s.height();
    return {width, arrange(QWIDGETSIZE_MAX, nullptr)};
}

QSize ProfitFigurePairs::minimumSizeHint() const
{
    int width = 0;
    // Fills sizes_ as in sizeHint(). The least width is that of the widest pair, since a pair is
    // not split over two lines; the height here is one line, and heightForWidth() gives the height
    // once pairs wrap.
    arrange(QWIDGETSIZE_MAX, nullptr);
    for (const QSize &s : std::as_const(sizes_))
        width = std::max(width, s.width() + s.height());
    return {width, arrange(QWIDGETSIZE_MAX, nullptr)};
}

int ProfitFigurePairs::heightForWidth(int width) const { return arrange(width, nullptr); }

void ProfitFigurePairs::paintEvent(QPaintEvent *)
{
    QList<Placed> placed;
    // arrange() places one entry per pair in the order of pairs_, so the same index serves both
    // lists below.
    arrange(width(), &placed);
    QPainter p(this);
    const int flags = int(Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine);
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const auto &[label, value, color] = pairs_.at(i);
        p.setFont(labelFont_);
        p.setPen(profitMutedText());
        // The text must carry the same two spaces it was measured with; they make the gap before
        // the value.
        p.drawText(placed[i].label, flags, label + QStringLiteral("  "));
        p.setFont(valueFont_);
        p.setPen(valueColor(i));
        p.drawText(placed[i].value, flags, value);
    }
}

// Day sheet.

QList<ProfitStep> DayProfitSheet::steps(const DailyProfitRow &row)
{
    QList<ProfitStep> out = grossProfitSteps(row.salesValue, row.knownCostSales, row.costOfGoods);
    // Parts that are zero get no line, so a plain day shows just its gross profit lines and the
    // total.
    if (row.salesDiscount != 0)
        out << step(ProfitTexts::salesDiscount(), row.salesDiscount, ProfitStepKind::subtract);
    if (row.supplierInvoiceDiscount != 0)
        out << step(ProfitTexts::invoiceSupplierDiscount(), row.supplierInvoiceDiscount, ProfitStepKind::add);
    if (row.supplierPaymentDiscount != 0)
        out << step(ProfitTexts::paymentSupplierDiscount(), row.supplierPaymentDiscount, ProfitStepKind::add);
    if (row.customerPaymentDiscount != 0)
        out << step(ProfitTexts::paymentCustomerDiscount(), row.customerPaymentDiscount, ProfitStepKind::subtract);
    // The adjustment and the cash difference can go either way, so their sign picks the line: a
    // cash difference of -5 becomes a subtract line of 5.
    if (row.inventoryAdjustment != 0)
        out << signedProfitStep(ProfitTexts::inventoryAdjustment(), row.inventoryAdjustment);
    if (row.cashOverShort != 0)
        out << signedProfitStep(ProfitTexts::cashOverShort(), row.cashOverShort);
    if (row.expensesShare != 0)
        out << step(ProfitTexts::expensesShare(), row.expensesShare, ProfitStepKind::subtract);
    // The total comes from the row itself and is not added up from the lines above. A part newly
    // counted in netProfit() therefore needs its own line here, or the lines no longer lead to the
    // total.
    out << step(ProfitTexts::finalNetProfit(), row.netProfit(), ProfitStepKind::total);
    return out;
}

ProfitSheetBadge::Look DayProfitSheet::badge(const DailyProfitRow &row)
{
    // A day without sales has no margin and shows the dash, yet the colour still follows its net
    // profit, so a day with nothing but costs has a red dash.
    return {formatMarginPercent(row.netMarginPercent(), row.salesValue != 0), row.netProfit() >= 0 ? profitGreen() : profitRed(),
            std::nullopt};
}

QWidget *DayProfitSheet::build(const DailyProfitRow &row, const QList<InvoiceProfitRow> &invoices, bool desktop)
{
    // Args is filled by position, here and for the shell below, so the values must follow the
    // order of the struct's members.
    ProfitDerivationCard::Args card{steps(row), formatReportMoney, std::nullopt, true, std::nullopt};
    auto *derivation = new ProfitDerivationCard(std::move(card));
    // The shell's body has no spacing between its children, so the gap is a widget of its own.
    // None of the three gets a parent here; the shell's body layout adopts them, in the order
    // given.
    auto *gap = new QWidget;
    gap->setFixedHeight(12);
    auto *list = new InvoiceProfitList(invoices, true);
    ProfitSheetShell::Args args{row.key, ProfitTexts::totalInvoices() + QStringLiteral(": ") + QString::number(row.invoiceCount),
                                badge(row), QStringLiteral("calendar"), {derivation, gap, list}, 0.82, desktop};
    auto *shell = new ProfitSheetShell(std::move(args));
    shell->setObjectName(QStringLiteral("dayProfitSheet"));
    return shell;
}

QCoro::Task<void> DayProfitSheet::show(QWidget *context, DailyProfitRow row, QList<InvoiceProfitRow> invoices)
{
    // The window behind context can close while the numbers are looked up. The QPointer then turns
    // null and no sheet is opened. Row and invoices are taken by value, as references could dangle
    // after the first wait.
    QPointer<QWidget> alive(context);
    invoices = co_await numbered(std::move(invoices));
    if (!alive)
        co_return;
    // The builder holds its own copies and leaves the desktop choice open until the sheet is
    // opened.
    ProfitSheetBuilder builder = [row, invoices](bool desktop) { return build(row, invoices, desktop); };
    co_await showProfitSheet(context, std::move(builder));
}

// Employee sheet.

QString EmployeeProfitSheet::expensesNote()
{
    return tx(u"المصاريف تكلفة على الصيدلية كاملة خلال الفترة، لذلك تُطرَح على مستوى اليوم لا على فاتورة واحدة أو موظف واحد.",
              u"Expenses are a cost of the whole pharmacy for the period, so they are subtracted on the day rows, not on a single invoice or employee.",
              u"Giderler dönem boyunca tüm eczanenin maliyetidir; bu yüzden tek bir faturadan veya çalışandan değil, gün satırlarından düşülür.");
}

QList<ProfitStep> EmployeeProfitSheet::steps(const EmployeeProfitRow &row)
{
    // The profit from invoices as the report's card counts it, then the sales discount the card takes
    // away beside it.
    QList<ProfitStep> out = grossProfitSteps(row.sales, row.knownCostSales, row.costOfGoods);
    // This total stays in the list even when a discount follows, so such a row shows two totals:
    // the profit from invoices and then the profit after the sales discount. Expenses are in
    // neither, which the hint says on both.
    out << step(ProfitTexts::profitFromInvoices(), row.profitFromInvoices(), ProfitStepKind::total, ProfitTexts::beforeExpenses());
    if (row.discount != 0) {
        out << step(ProfitTexts::salesDiscount(), row.discount, ProfitStepKind::subtract);
        out << step(ProfitTexts::afterSalesDiscount(), row.netProfit(), ProfitStepKind::total, ProfitTexts::beforeExpenses());
    }
    return out;
}

QString EmployeeProfitSheet::title(const EmployeeProfitRow &row)
{
    // Sales made without an employee form a row with an empty name; they get a title of their own
    // instead of a blank one.
    return row.employeeName.isEmpty() ? ProfitTexts::salesWithNoEmployee() : row.employeeName;
}

QString EmployeeProfitSheet::subtitle(const EmployeeProfitRow &row, const std::optional<QString> &periodLabel)
{
    QStringList parts;
    // An empty label is skipped like a missing one, or the subtitle would begin with the
    // separator. Invoice count and average are there in any case.
    if (periodLabel && !periodLabel->isEmpty())
        parts << *periodLabel;
    parts << ProfitTexts::totalInvoices() + QStringLiteral(": ") + QString::number(row.invoiceCount);
    parts << tx(u"متوسط ربح الفاتورة", u"Average profit per invoice", u"Fatura başına ortalama kâr") + QStringLiteral(": ") +
                 formatReportMoney(row.averageInvoiceProfit());
    return parts.join(kJoin);
}

ProfitSheetBadge::Look EmployeeProfitSheet::badge(const EmployeeProfitRow &row)
{
    // The margin counts as defined by the sales with a known cost, not by all sales as on the day
    // sheet. The colour follows the profit from invoices, the first total of the steps, before the
    // sales discount.
    return {formatMarginPercent(row.marginPercent(), row.knownCostSales != 0),
            row.profitFromInvoices() >= 0 ? profitGreen() : profitRed(), std::nullopt};
}

QWidget *EmployeeProfitSheet::build(const EmployeeProfitRow &row, const QList<InvoiceProfitRow> &invoices,
                                    const std::optional<QString> &periodLabel, bool desktop)
{
    // The card has its own title and no hint line, and its footnote tells why expenses are missing
    // from the lines.
    ProfitDerivationCard::Args card{steps(row), formatReportMoney, tx(u"الربحية", u"Profitability", u"Kârlılık"), false,
                                    expensesNote()};
    auto *derivation = new ProfitDerivationCard(std::move(card));
    auto *gap = new QWidget;
    gap->setFixedHeight(12);
    // The tiles leave out the employee, whom the sheet's title already names.
    auto *list = new InvoiceProfitList(invoices, false);
    ProfitSheetShell::Args args{title(row), subtitle(row, periodLabel), badge(row), QStringLiteral("id-badge"),
                                {derivation, gap, list}, 0.82, desktop};
    auto *shell = new ProfitSheetShell(std::move(args));
    shell->setObjectName(QStringLiteral("employeeProfitSheet"));
    return shell;
}

QCoro::Task<void> EmployeeProfitSheet::show(QWidget *context, EmployeeProfitRow row, QList<InvoiceProfitRow> invoices,
                                            std::optional<QString> periodLabel)
{
    // As on the day sheet, context may be gone once the numbers arrive.
    QPointer<QWidget> alive(context);
    invoices = co_await numbered(std::move(invoices));
    if (!alive)
        co_return;
    ProfitSheetBuilder builder = [row, invoices, periodLabel](bool desktop) { return build(row, invoices, periodLabel, desktop); };
    co_await showProfitSheet(context, std::move(builder));
}

// Invoice sheet.

QList<ProfitStep> InvoiceProfitSheet::steps(const InvoiceProfitRow &row)
{
    QList<ProfitStep> out;
    out << step(ProfitTexts::salePrice(), row.salePrice, ProfitStepKind::start);
    // The same split as in grossProfitSteps(), with the invoice's own labels and a hint giving the
    // reason. A sale of 100 with 80 of known cost and a purchase cost of 50 reads 100, minus 20,
    // equals 80, minus 50, equals 30.
    if (excluded(row.salePrice, row.knownCostSales)) {
        out << step(ProfitTexts::salesWithoutCost(), row.salePrice - row.knownCostSales, ProfitStepKind::subtract,
                    tx(u"بعض أصناف هذه الفاتورة بدون سعر تكلفة، لذلك قيمة بيعها مستثناة من الربح.",
                       u"Some items on this invoice have no cost price, so their sales value is excluded from the profit.",
                       u"Bu faturadaki bazı ürünlerin alış maliyeti yok, bu nedenle satış tutarları kâra dahil edilmedi."));
        out << step(ProfitTexts::salesWithKnownCost(), row.knownCostSales, ProfitStepKind::subtotal);
    }
    out << step(ProfitTexts::purchaseCost(), row.purchaseCost, ProfitStepKind::subtract);
    out << step(ProfitTexts::grossProfit(), row.knownCostSales - row.purchaseCost, ProfitStepKind::subtotal);
    if (row.invoiceDiscount != 0)
        out << step(ProfitTexts::invoiceDiscount(), row.invoiceDiscount, ProfitStepKind::subtract);
    // Taken from the row, like the day's total, and shown after the discount line when there is
    // one.
    out << step(ProfitTexts::invoiceProfit(), row.netProfit(), ProfitStepKind::total, ProfitTexts::beforeExpenses());
    return out;
}

std::optional<QString> InvoiceProfitSheet::subtitle(const InvoiceProfitRow &row)
{
    QStringList parts;
    if (row.at)
        parts << row.at->toString(QStringLiteral("yyyy-MM-dd  HH:mm"));
    if (!row.customerName.isEmpty())
        parts << row.customerName;
    if (!row.employeeName.isEmpty())
        parts << tx(u"الموظف", u"Employee", u"Çalışan") + QStringLiteral(": ") + row.employeeName;
    // With nothing to tell, no value is returned rather than an empty text, so the shell adds no
    // blank line under the title.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(kJoin);
}

QWidget *InvoiceProfitSheet::build(const InvoiceProfitRow &row, bool desktop)
{
    ProfitDerivationCard::Args card{steps(row), formatReportMoney, std::nullopt, false, EmployeeProfitSheet::expensesNote()};
    auto *derivation = new ProfitDerivationCard(std::move(card));
    auto *gap = new QWidget;
    gap->setFixedHeight(12);
    auto *lines = new _InvoiceLinesCard(row);
    // Left empty unless the invoice is a return; the shell then shows the title alone.
    std::optional<ProfitSheetBadge::Look> badge;
    if (row.isReturn)
        badge = ProfitSheetBadge::Look{ProfitTexts::returnBadge(), profitRed(), QStringLiteral("ntf_undo")};
    ProfitSheetShell::Args args{invoiceWord() + QStringLiteral(" #") + row.quoted(), subtitle(row), badge,
                                QStringLiteral("receipt-item"), {derivation, gap, lines}, 0.82, desktop};
    auto *shell = new ProfitSheetShell(std::move(args));
    shell->setObjectName(QStringLiteral("invoiceProfitSheet"));
    return shell;
}

QCoro::Task<void> InvoiceProfitSheet::show(QWidget *context, InvoiceProfitRow row)
{
    // Nothing is looked up before the sheet opens, so there is no wait in which context could go,
    // as there is for the day and employee sheets.
    ProfitSheetBuilder builder = [row](bool desktop) { return build(row, desktop); };
    co_await showProfitSheet(context, std::move(builder));
}

// Invoice tiles and their list.

QString InvoiceProfitTile::detailLine(const InvoiceProfitRow &row, bool showEmployee)
{
    QStringList parts;
    // The time alone, while the invoice sheet's subtitle also gives the date. With no time and no
    // names the result is empty, and the tile then drops the line.
    if (row.at)
        parts << row.at->toString(QStringLiteral("HH:mm"));
    if (!row.customerName.isEmpty())
        parts << row.customerName;
    if (showEmployee && !row.employeeName.isEmpty())
        parts << row.employeeName;
    return parts.join(kJoin);
}

InvoiceProfitTile::InvoiceProfitTile(InvoiceProfitRow row, bool showEmployee, QWidget *parent)
    : QWidget(parent), row_(std::move(row))
{
    setObjectName(QStringLiteral("invoiceProfitTile"));
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *number = profitLabel(QStringLiteral("#") + row_.quoted(), 13, QFont::Bold, this, profitMainText());
    number->setObjectName(QStringLiteral("invoiceNumber"));
    top->addWidget(number);
    if (row_.isReturn)
        top->addWidget(new ProfitSheetBadge({ProfitTexts::returnBadge(), profitRed(), std::nullopt}, this));
    top->addStretch(1);
    top->addWidget(new ProfitMarginChip(row_.marginPercent(), std::nullopt, true, this));
    top->addWidget(ImageHelper::appSvgLabel(QStringLiteral("chevron-right"), profitMutedText(), 18, this, true));
    column->addLayout(top);
    const QString detail = detailLine(row_, showEmployee);
    if (!detail.isEmpty()) {
        auto *d = elidedLabel(detail, 11, QFont::Normal, this, profitMutedText());
        d->setObjectName(QStringLiteral("invoiceDetail"));
        column->addWidget(d);
    }
    // A default QColor() leaves the value in the main text colour; the profit alone gets green or
    // red. An invoice without a discount has three pairs, one with a discount four.
    QList<std::tuple<QString, QString, QColor>> pairs;
    pairs.append({ProfitTexts::salePrice(), formatReportMoney(row_.salePrice), QColor()});
    pairs.append({ProfitTexts::purchaseCost(), formatReportMoney(row_.purchaseCost), QColor()});
    if (row_.invoiceDiscount != 0)
        pairs.append({ProfitTexts::invoiceDiscount(), formatReportMoney(row_.invoiceDiscount), QColor()});
    pairs.append({ProfitTexts::invoiceProfit(), formatReportMoney(row_.netProfit()), row_.netProfit() >= 0 ? profitGreen() : profitRed()});
    column->addWidget(new ProfitFigurePairs(std::move(pairs), this));
}

void InvoiceProfitTile::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must still be over the tile, so pressing and then dragging off opens nothing.
    // The coroutine takes its own copy of row_, and the empty callback means nothing is left to do
    // here when the sheet closes.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        QCoro::connect(InvoiceProfitSheet::show(this, row_), this, [] {});
    QWidget::mouseReleaseEvent(event);
}

InvoiceProfitList::InvoiceProfitList(QList<InvoiceProfitRow> invoices, bool showEmployee, QWidget *parent)
    : QWidget(parent), invoices_(std::move(invoices)), showEmployee_(showEmployee)
{
    setObjectName(QStringLiteral("invoiceProfitList"));
    // The header counts all invoices, not just the tiles built so far.
    QVBoxLayout *column = listCard(this, QStringLiteral("ntf_receipt"), tx(u"فواتير اليوم", u"Invoices of the day", u"Günün faturaları"),
                                   int(invoices_.size()));
    QWidget *frame = column->parentWidget();
    if (invoices_.isEmpty()) {
        auto *empty = profitLabel(ProfitTexts::noInvoices(), 13, QFont::Normal, frame, profitMutedText());
        empty->setObjectName(QStringLiteral("invoiceListEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, 16, 0, 16);
        column->addWidget(empty);
        // tiles_ stays unset here, which showEvent() takes as a list with nothing to fill.
        return;
    }
    tiles_ = new QVBoxLayout;
    tiles_->setSpacing(0);
    column->addLayout(tiles_);
    // The first page is built at once, so the list has tiles and a height before it is shown;
    // later pages come from fillVisible().
    buildMore();
}

void InvoiceProfitList::buildMore()
{
    // Each chunk is a page of its own: laying out a new page leaves the pages already laid out as
    // they are, so a list of thousands of tiles grows at the cost of its newest chunk.
    // The tiles stand in a body of their own, which the page hides while it is far from the visible
    // part (see parkFarPages).
    auto *page = new QWidget(tiles_->parentWidget());
    page->setObjectName(QStringLiteral("invoiceProfitPage"));
    auto *holder = new QVBoxLayout(page);
    // Without margins the page is exactly as high as its body, so the height fixed while parked
    // equals the one the tiles had.
    holder->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(page);
    body->setObjectName(QStringLiteral("invoiceProfitPageBody"));
    auto *column = new PageColumn(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // built_ is the index of the next invoice without a tile. If kChunk were 20, 45 invoices would
    // give pages of 20, 20 and 5.
    const int end = std::min<int>(built_ + kChunk, int(invoices_.size()));
    for (; built_ < end; ++built_) {
        column->addWidget(profitDivider(body));
        column->addWidget(new InvoiceProfitTile(invoices_[built_], showEmployee_, body));
    }
    holder->addWidget(body);
    tiles_->addWidget(page);
    // The last value is the width the page was parked at; 0 means it has not been parked yet.
    pages_.append({page, body, 0});
}

void InvoiceProfitList::parkFarPages()
{
    // Every move of the scrolled content and every layout pass walks the shown widgets of the whole
    // list: a month of thousands of tiles would cost each scroll step more than a frame. A page far
    // from the visible part hides its tiles and keeps their height; it shows them again as it comes
    // near.
    if (!scroll_ || !scroll_->widget())
        return;
    const int value = scroll_->verticalScrollBar()->value();
    // The visible part, widened by kAheadPx above and below, so that tiles are shown again before
    // they scroll into view.
    const int top = value - kAheadPx, bottom = value + scroll_->viewport()->height() + kAheadPx;
    for (Page &p : pages_) {
        if (p.page->height() <= 0)
            continue; // not laid out yet
        // Measured in the scrolled content, as the scroll value is; the list is not at its top,
        // since the derivation card stands above it.
        const int y = p.page->mapTo(scroll_->widget(), QPoint(0, 0)).y();
        const bool near = y + p.page->height() >= top && y <= bottom;
        // isHidden() tells of an explicit hide() only. Asking isVisible() would take every page
        // for parked while the sheet itself is not on screen.
        const bool parked = p.body->isHidden();
        if (near && parked) {
            // Parking fixed both the least and the greatest height, so both are released before
            // the tiles come back; otherwise the page could not follow them to another height.
            p.page->setMinimumHeight(0);
            p.page->setMaximumHeight(QWIDGETSIZE_MAX);
            p.body->show();
        } else if ((!near && !parked) || (parked && p.page->width() != p.parkedWidth)) {
            // The height the tiles take at the page's width, kept while they are hidden (worked out
            // again when the width changes).
            p.parkedWidth = p.page->width();
            // The height is fixed before the body is hidden. A page that collapsed first would
            // shorten the content and move everything below it. PageColumn usually has the height
            // for this width at hand, so asking is cheap.
            p.page->setFixedHeight(p.body->heightForWidth(p.parkedWidth));
            p.body->hide();
        }
    }
}

void InvoiceProfitList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Cleared so that a wait left over from before the list was hidden cannot keep fillVisible()
    // from adding pages.
    awaitingLayout_ = false;
    // A known scroll area means the signals are already connected; showing the list again must not
    // connect them twice.
    if (scroll_ || !tiles_)
        return;
    // The list is created without a parent and put into the sheet later, so the nearest scroll
    // area around it is looked up here and not in the constructor.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            scroll_ = area;
            break;
        }
    }
    // Outside a scroll area there is no position to follow, and the list stays at its first page.
    if (!scroll_)
        return;
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fillVisible(); });
    // The range changes when the content or the viewport changes its height, which can bring the
    // end of the list near without any scrolling.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fillVisible(); });
    // The first fill waits until the event loop is back, after this show has been handled.
    QTimer::singleShot(0, this, [this] { fillVisible(); });
}

void InvoiceProfitList::fillVisible()
{
    parkFarPages();
    // Until the newest page is laid out the list's height is that of before it.
    if (!scroll_ || filling_ || awaitingLayout_ || built_ >= invoices_.size())
        return;
    QWidget *viewport = scroll_->viewport();
    // Both bottoms are in the coordinates of the scrolled content. If kAheadPx were 400, a list
    // ending at 900 in a viewport of 600 at scroll 0 would get a page, as 900 is not beyond 1000.
    const int listBottom = mapTo(scroll_->widget(), QPoint(0, height())).y();
    const int visibleBottom = scroll_->verticalScrollBar()->value() + viewport->height();
    if (listBottom > visibleBottom + kAheadPx)
        return;
    // Adding widgets may change the scroll range and lead back here; the flag makes such an inner
    // call return early.
    filling_ = true;
    buildMore();
    filling_ = false;
    // One page is added per call. Once it is laid out the list grows, resizeEvent() clears this
    // flag and calls again, and so on until the list ends far enough below the visible part or the
    // invoices run out.
    awaitingLayout_ = true;
}

void InvoiceProfitList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Other resizes need nothing here; just the one that follows a new page leads to another look.
    if (!awaitingLayout_)
        return;
    // The new page is laid out: look again on the next turn, outside the layout pass.
    awaitingLayout_ = false;
    QTimer::singleShot(0, this, [this] { fillVisible(); });
}

// Invoice lines.

_InvoiceLinesCard::_InvoiceLinesCard(const InvoiceProfitRow &row, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("invoiceLinesCard"));
    QVBoxLayout *column = listCard(this, QStringLiteral("box"), tx(u"المنتجات", u"product", u"ürün"), int(row.lines.size()));
    QWidget *frame = column->parentWidget();
    // All lines are built at once, unlike the invoice tiles, which come in pages. An invoice
    // without lines leaves the header with a count of 0.
    for (const InvoiceProfitLine &line : row.lines) {
        column->addWidget(profitDivider(frame));
        column->addWidget(new _InvoiceLineTile(line, frame));
    }
}

_InvoiceLineTile::_InvoiceLineTile(const InvoiceProfitLine &line, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("invoiceLineTile"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *name = elidedLabel(line.productName.isEmpty() ? QStringLiteral(u"—") : line.productName, 13, QFont::DemiBold, this,
                             profitMainText());
    name->setObjectName(QStringLiteral("lineName"));
    top->addWidget(name, 1);
    // The margin is shown only when the whole line has a cost price. With a share of 0.5 it would
    // cover half of the sale, so a badge naming the missing cost takes its place.
    if (line.pricedShare >= 1)
        top->addWidget(new ProfitMarginChip(line.marginPercent(), std::nullopt, true, this));
    else
        top->addWidget(new ProfitSheetBadge({ProfitTexts::salesWithoutCost(), QColor::fromRgba(0xFFF4A261), QStringLiteral("message-question")},
                                            this));
    column->addLayout(top);
    QList<std::tuple<QString, QString, QColor>> pairs;
    pairs.append({tx(u"الكمية", u"Quantity", u"Miktar"), _formatQuantity(line.qty), QColor()});
    pairs.append({ProfitTexts::salePrice(), formatReportMoney(line.salePrice), QColor()});
    pairs.append({ProfitTexts::purchaseCost(), formatReportMoney(line.purchaseCost), QColor()});
    // The figures stay in the tile whichever of chip and badge stands above them; a line profit of
    // 0 is green.
    pairs.append({tx(u"ربح السطر", u"Line profit", u"Satır kârı"), formatReportMoney(line.profit()),
                  line.profit() >= 0 ? profitGreen() : profitRed()});
    column->addWidget(new ProfitFigurePairs(std::move(pairs), this));
}
