/*
 * Works out how wide each column of the statement table must be to show its texts uncut, and which
 * way a text reads. StatementMetrics::measure walks the statement once, keeps the longest
 * candidate per column kind, then lays out that one text and its label and takes the larger width.
 * Length bounds let it skip formatting amounts and dates that could not win. StatementMetricsCache
 * wraps this and reuses the result while statement object, scale and font stay the same.
 */
#include "views/reports/screens/statement/statement_metrics.h"

#include "core/localization/app_localizations.h"
#include "core/styles/colors_manager.h"
#include "models/reports/party_statement.h"
#include "views/reports/screens/statement/statement_texts.h"

#include <QRegularExpression>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Digits, including the Arabic-Indic ones, have directions of their own in Unicode and count as
// neither strong kind.
bool strongRtl(char32_t cp)
{
    const QChar::Direction d = QChar::direction(cp);
    return d == QChar::DirR || d == QChar::DirAL;
}

bool strongLtr(char32_t cp)
{
    return QChar::direction(cp) == QChar::DirL;
}

// The first strong character decides, so leading digits or brackets are passed over; a word
// without one gives false. Code points are read instead of UTF-16 units, so a surrogate pair is
// judged as one character.
bool startsWithRtl(const QString &word)
{
    for (char32_t cp : word.toUcs4()) {
        if (strongRtl(cp))
            return true;
        if (strongLtr(cp))
            return false;
    }
    return false;
}

bool anyLtr(const QString &word)
{
    const auto cps = word.toUcs4();
    return std::any_of(cps.begin(), cps.end(), strongLtr);
}

constexpr double kCellMargins = 16; // 8 on each side
constexpr double kRtlShare = 0.4;

double measureText(const QString &text, const TextStyle &style, const QFont &base, double scale)
{
    // An empty text costs no layout and leaves the counter alone, yet still takes the cell's
    // margins.
    if (text.isEmpty())
        return kCellMargins;
    TextStyle scaled = style;
    // The font grows with the scale but the margins do not: they are added unscaled at the end.
    scaled.fontSize = style.fontSize * scale;
    QTextLayout layout(text, scaled.font(base));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(statementTextDirection(text));
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double width = 0;
    if (line.isValid()) {
        // Wide enough that the line does not limit the text, so the natural width is that of the
        // whole text.
        line.setLineWidth(1e6);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    ++StatementMetrics::layoutCount();
    return width + kCellMargins;
}

// The text with the most UTF-16 units of those offered; the first of equally long ones. Only that
// one is kept, so a long statement is walked without holding its texts.
struct Longest {
    QString best;
    void offer(const QString &text)
    {
        // The strict comparison keeps the first of equal lengths and lets an empty text change
        // nothing.
        if (text.size() > best.size())
            best = text;
    }
    // Makes the text only when it may be longer than the longest so far: `most` is at least its
    // length.
    template <typename Make>
    void offer(qsizetype most, Make make)
    {
        // A bound equal to the current length cannot win either, so the text is not made. The
        // bound may be too high, which is why the finished text is still compared by the other
        // overload.
        if (most > best.size())
            offer(make());
    }
};

// At most the length of the money text of a value ("-" and the digits of the whole part, which
// rounding can carry one further, then ".00"); no bound for a value too large to reason about.
qsizetype moneyLengthAtMost(double value)
{
    // The added one covers a carry in rounding: -999.996 gives 1000, hence four digits and a bound
    // of 1 + 4 + 3 = 8, the length of "-1000.00".
    const double whole = std::floor(std::fabs(value)) + 1;
    // The largest bound makes the caller format the value and compare its real length.
    if (!std::isfinite(value) || whole >= 1e15)
        return std::numeric_limits<qsizetype>::max();
    qsizetype digits = 1;
    for (double limit = 10; whole >= limit; limit *= 10)
        ++digits;
    return (std::signbit(value) ? 1 : 0) + digits + 3;
}

// At most the length of a row's date text: "dd/MM/yyyy" is ten long for a four-digit year.
qsizetype dateLengthAtMost(const std::optional<QDateTime> &date)
{
    // Must agree with statementDate, which writes a single "-" for both cases.
    if (!date || !date->isValid())
        return 1;
    const int year = date->date().year();
    return year >= 1000 && year <= 9999 ? 10 : std::numeric_limits<qsizetype>::max();
}

void offerMoney(Longest &money, double value)
{
    money.offer(moneyLengthAtMost(value), [value] { return statementMoney(value); });
}

// Picks one label by length so that a column with several labels costs one layout for them.
QString longest(std::initializer_list<QString> texts)
{
    Longest l;
    for (const QString &t : texts)
        l.offer(t);
    return l.best;
}

double larger(double a, double b)
{
    return a > b ? a : b;
}

QColor primaryText()
{
    return ColorsManager::blackLight900();
}

QColor secondaryText()
{
    return ColorsManager::grayLight700();
}

} // namespace

Qt::LayoutDirection statementTextDirection(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int rtl = 0, total = 0;
    for (const QString &word : text.split(blanks, Qt::SkipEmptyParts)) {
        if (startsWithRtl(word)) {
            ++rtl;
            ++total;
        } else if (anyLtr(word)) {
            ++total;
        }
    }
    // Words without a strong letter are not in the total: "50 دفع نقدي" has 2 of 2, above 0.8, and
    // goes right to left, while 1 of 3 stays below 1.2 and goes left to right. A text of digits
    // alone has a total of 0 and goes left to right.
    return total > 0 && rtl > kRtlShare * total ? Qt::RightToLeft : Qt::LeftToRight;
}

TextStyle StatementTextStyles::header()
{
    TextStyle s;
    s.color = secondaryText();
    s.fontSize = 12;
    s.fontWeight = 700;
    return s;
}

TextStyle StatementTextStyles::itemHeader()
{
    TextStyle s = header();
    s.fontSize = 11;
    return s;
}

TextStyle StatementTextStyles::item()
{
    TextStyle s;
    s.color = primaryText();
    s.fontSize = 11;
    s.fontWeight = 400;
    return s;
}

TextStyle StatementTextStyles::body(bool highlight)
{
    TextStyle s;
    s.color = primaryText();
    s.fontSize = 12;
    s.fontWeight = highlight ? 800 : 500;
    return s;
}

// Built on the plain body, so the weight stays 500 even in a highlighted line.
TextStyle StatementTextStyles::debit()
{
    TextStyle s = body();
    s.color = QColor::fromRgba(0xFFEF4444);
    return s;
}

TextStyle StatementTextStyles::credit()
{
    TextStyle s = body();
    s.color = QColor::fromRgba(0xFF6FD195);
    return s;
}

// Hands out a reference, so a caller can also reset the count.
int &StatementMetrics::layoutCount()
{
    static int count = 0;
    return count;
}

StatementMetrics StatementMetrics::measure(const PartyStatement &statement, const AppLocalizations &l10n,
                                           const QFont &base, double textScale)
{
    const StatementTexts &t = StatementTexts::of(l10n);
    // Body texts are measured in the highlighted weight, 800, so that the heavier lines fit the
    // same columns.
    const TextStyle h = StatementTextStyles::header(), b = StatementTextStyles::body(true),
                    ih = StatementTextStyles::itemHeader(), i = StatementTextStyles::item();
    auto m = [&](const QString &text, const TextStyle &style) { return measureText(text, style, base, textScale); };

    Longest dates, descriptions, notes, money, names, units, quantities, prices, totals;
    // Offered before the rows, so their lengths already spare the formatting of shorter row
    // amounts.
    for (double v : {statement.openingBalance, statement.totalDebit, statement.totalCredit, statement.closingBalance})
        money.offer(statementMoney(v));
    // Texts that cannot be longer than the longest so far are not made.
    for (const PartyStatementRow &row : statement.rows) {
        dates.offer(dateLengthAtMost(row.date), [&row] { return statementDate(row.date); });
        descriptions.offer(row.description);
        notes.offer(row.note);
        // A zero debit or credit is drawn as a blank cell and must not widen the column; the
        // running balance is always drawn.
        if (row.debit != 0)
            offerMoney(money, row.debit);
        if (row.credit != 0)
            offerMoney(money, row.credit);
        offerMoney(money, row.running);
        for (const PartyStatementItem &item : row.items) {
            names.offer(item.name);
            units.offer(item.unit);
            quantities.offer(item.quantity);
            offerMoney(prices, item.price);
            offerMoney(totals, item.total);
        }
    }

    StatementMetrics out;
    // Rows are numbered from 1, so the row count is the last number and has the most digits.
    out.entry = larger(m(QString::number(statement.rows.size()), b), m(t.entryNumber, h));
    out.date = larger(m(dates.best, b), m(t.date, h));
    out.description = larger(m(descriptions.best, b), m(longest({t.description, t.totalsLabel()}), h));
    // Zero makes the ledger leave the column out, label included.
    out.note = notes.best.isEmpty() ? 0 : larger(m(notes.best, b), m(t.note, h));
    out.money = larger(m(money.best, b), m(longest({t.debit, t.credit, t.balance}), h));
    // Without items the longest text is empty and measures as bare margins, so the label sets the
    // width.
    out.itemDescription = larger(m(names.best, i), m(t.itemDescription, ih));
    out.itemUnit = larger(m(units.best, i), m(t.unit, ih));
    out.itemQuantity = larger(m(quantities.best, i), m(t.quantity, ih));
    out.itemPrice = larger(m(prices.best, i), m(t.price, ih));
    out.itemAmount = larger(m(totals.best, i), m(t.amount, ih));
    return out;
}

// Takes in every width that operator== compares; a new width belongs here too.
size_t qHash(const StatementMetrics &x, size_t seed)
{
    return qHashMulti(seed, x.entry, x.date, x.description, x.note, x.money, x.itemDescription, x.itemUnit,
                      x.itemQuantity, x.itemPrice, x.itemAmount);
}

double statementTextScale(const QWidget *context)
{
    // Starts at the widget itself, so its own property wins over an ancestor's; a null context
    // goes straight to 1.
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        const QVariant v = w->property("kaveloTextScale");
        if (v.isValid())
            return v.toDouble();
    }
    return 1.0;
}

const StatementMetrics &StatementMetricsCache::of(const QWidget *context,
                                                  const std::shared_ptr<const PartyStatement> &statement)
{
    const double scale = statementTextScale(context);
    const QFont font = context ? context->font() : QFont();
    // Statements are compared by address, not content. Holding the shared pointer keeps the
    // measured object alive, so a new statement cannot turn up at the same address and pass for
    // the old one.
    if (statement_ && statement_ == statement && scale_ == scale && font_ && *font_ == font)
        return metrics_;
    static const std::shared_ptr<const PartyStatement> none = std::make_shared<const PartyStatement>();
    const PartyStatement &measured = statement ? *statement : *none;
    metrics_ = StatementMetrics::measure(measured, AppLocalizations::forActiveLanguage(), font, scale);
    statement_ = statement ? statement : none;
    scale_ = scale;
    font_ = font;
    // Refers to the member, which the next measurement overwrites; copy it to keep the widths.
    return metrics_;
}
