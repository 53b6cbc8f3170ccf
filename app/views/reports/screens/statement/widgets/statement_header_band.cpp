/*
 * Shows who the statement is for and how it ends. The band keeps six strings, with labels at even
 * and values at odd indices, and paints them as three pairs of chips; setTexts replaces them and
 * asks for a repaint. The closing line is a label whose wording and colour both follow the sign of
 * the closing balance, and it remembers the colour so the style can be applied again without the
 * statement.
 */
#include "views/reports/screens/statement/widgets/statement_header_band.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_localizations.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "models/reports/party_statement.h"
#include "views/reports/screens/statement/statement_texts.h"
#include "views/reports/screens/statement/widgets/statement_cells.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr double kChip = 34;
constexpr double kGap = 8;

// The outline is 1 pixel wide and centred on its path, so the path is inset by half a pixel: an
// edge at 0 moves to 0.5 and the stroke covers 0 to 1, inside the chip.
void paintChip(QPainter &p, const QRectF &r, const QString &text, bool label)
{
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, label ? StatementColors::surface() : ColorsManager::white());
    p.setPen(QPen(ColorsManager::grayLight300(), 1));
    p.drawPath(path);
    TextStyle style;
    style.fontSize = label ? 11.5 : 13;
    style.fontWeight = label ? 700 : 800;
    style.color = label ? ColorsManager::grayLight700() : ColorsManager::blackLight900();
    const QFont font = style.font(p.font());
    const QRectF inner = r.adjusted(8, 0, -8, 0);
    // Measured with the same font that draws it, otherwise the cut would not match the space
    // between the 8-pixel margins.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, inner.width());
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::NoWrap);
    p.setFont(font);
    p.setPen(style.color);
    p.drawText(inner, shown, option);
}

QString dashed(const QString &t)
{
    return t.isEmpty() ? QStringLiteral("-") : t;
}
} // namespace

StatementHeaderBand::StatementHeaderBand(QString accountLabel, QString accountNumber, QString nameLabel, QString name,
                                         QString currencyLabel, QString currency, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("statement_header_band"));
    setTexts(std::move(accountLabel), std::move(accountNumber), std::move(nameLabel), std::move(name),
             std::move(currencyLabel), std::move(currency));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Two chips of 34 with 4 between them give 72; sizeHint and the second chip's top in
    // paintEvent use the same sum.
    setFixedHeight(int(2 * kChip + 4));
}

void StatementHeaderBand::setTexts(QString accountLabel, QString accountNumber, QString nameLabel, QString name,
                                   QString currencyLabel, QString currency)
{
    // The party's own number where the pharmacy's records hold one, else "-".
    texts_[0] = std::move(accountLabel);
    // Trimmed first, so a number made only of spaces also shows as "-".
    texts_[1] = dashed(accountNumber.trimmed());
    texts_[2] = std::move(nameLabel);
    texts_[3] = dashed(name);
    texts_[4] = std::move(currencyLabel);
    texts_[5] = dashed(currency);
    update();
}

QStringList StatementHeaderBand::shownTexts() const
{
    return {texts_[0], texts_[1], texts_[2], texts_[3], texts_[4], texts_[5]};
}

QSize StatementHeaderBand::sizeHint() const
{
    return {600, int(2 * kChip + 4)};
}

void StatementHeaderBand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The two gaps come off before the width is split in nine: at 916 wide a unit is 100, and the
    // boxes are 200, 500 and 200 wide, starting at 0, 208 and 716.
    const double unit = (width() - 2 * kGap) / 9.0;
    const double shares[] = {2, 5, 2};
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = 0;
    for (int b = 0; b < 3; ++b) {
        const double w = unit * shares[b];
        // x counts from the start edge, so right to left the first of those boxes lands at 916 - 0
        // - 200 = 716.
        const double left = rtl ? width() - x - w : x;
        paintChip(p, QRectF(left, 0, w, kChip), texts_[2 * b], true);
        paintChip(p, QRectF(left, kChip + 4, w, kChip), texts_[2 * b + 1], false);
        x += w + kGap;
    }
}

StatementClosingLine::StatementClosingLine(const PartyStatement &statement, QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("statement_closing_line"));
    setContentsMargins(0, 8, 0, 0);
    setStatement(statement);
}

QString StatementClosingLine::textFor(const PartyStatement &s)
{
    const StatementTexts &t = StatementTexts::of(AppLocalizations::forActiveLanguage());
    // The words carry the sign, so the amount is shown without one: -50 reads as a credit balance
    // of 50, and 0 counts as debit.
    return (s.closingBalance >= 0 ? t.debitBalance : t.creditBalance) + QLatin1Char(' ') +
           CurrencyHelper::formatAmount(std::fabs(s.closingBalance));
}

void StatementClosingLine::setStatement(const PartyStatement &s)
{
    setText(textFor(s));
    // The test has to match the one in textFor, or words and colour would disagree.
    color_ = s.closingBalance >= 0 ? StatementColors::red() : StatementColors::green();
    apply();
}

void StatementClosingLine::apply()
{
    TextStyle style;
    style.fontSize = 13;
    style.fontWeight = 800;
    style.color = color_;
    style.applyTo(this);
}

void StatementClosingLine::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A new style can replace the label's look, so the font and the stored colour are set again
    // after the base class has handled the event.
    if (event->type() == QEvent::StyleChange)
        apply();
}
