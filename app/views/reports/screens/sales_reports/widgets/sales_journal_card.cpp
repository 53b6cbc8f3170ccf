/*
 * Builds one invoice card in a single pass, from the header down to the payments footer. The
 * constructor reads its arguments once and keeps none of them, so new data or a new theme calls
 * for a new card. Small helpers give the labels their shape: long texts may be cut to the width,
 * amounts keep a minimum width at the row's end, and quieter texts take their colour from the
 * palette. Several choices keep layout cheap, since many cards are made together.
 */
#include "views/reports/screens/sales_reports/widgets/sales_journal_card.h"

#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The "Return" pill of the card's header.
class _ReturnBadge : public QLabel {
public:
    explicit _ReturnBadge(const QString &text, QWidget *parent = nullptr) : QLabel(text, parent)
    {
        setObjectName(QStringLiteral("salesJournalReturnBadge"));
        // The colours are written into the style sheet as text when the badge is made, alpha
        // included, and do not change afterwards.
        setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 8px; font-weight: bold; }")
                          .arg(SalesJournalCard::returnRed().name(QColor::HexArgb), SalesJournalCard::returnTint().name(QColor::HexArgb)));
    }
};

// The ignored width policy lets the label shrink below the width of its text, so a long product
// name cannot widen the card; the tooltip carries the text. Plain text keeps a name such as "<b>"
// from being read as markup.
QLabel *elided(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(text);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

// Trailing follows the layout direction: right in English, left in Arabic. The minimum width lines
// up short amounts from row to row, and the limit of 120 keeps a long one from pushing the name
// out.
QLabel *endAligned(const QString &text, int minWidth, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    label->setMinimumWidth(minWidth);
    label->setMaximumWidth(120);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

// The card's quieter texts: coloured through the palette, not a style sheet of their own (each one
// is parsed and applied when thirty cards are made at once).
void secondary(QLabel *label)
{
    TextStyle style;
    style.color = ColorsManager::black800Color();
    style.applyTo(label);
}

} // namespace

QColor SalesJournalCard::returnRed()
{
    return themed(0xFFF75555, 0xFFC62828);
}

QColor SalesJournalCard::returnTint()
{
    return themed(0xFF33201F, 0xFFFFECEC);
}

SalesJournalCard::SalesJournalCard(const Args &a, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesJournalCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    // The stretch gives the title whatever width the badge and the date leave.
    header->addWidget(elided(a.title, this, true), 1);
    if (a.isReturn)
        header->addWidget(new _ReturnBadge(tx(u"مردود", u"Return", u"Geri dönmek"), this));
    // The two marks isolate the date as left-to-right text, so its digits and separators keep
    // their order inside an Arabic header.
    auto *date = new QLabel(QStringLiteral("\u2066") + a.dateText + QStringLiteral("\u2069"), this);
    date->setObjectName(QStringLiteral("salesJournalCardDate"));
    secondary(date);
    header->addWidget(date);
    column->addLayout(header);

    const QString returnedLabel = tx(u"قيمة المردود", u"Returned value", u"İade edilen tutar");
    // Bounded by the lines given as well as by five, so an invoice with two lines, or none, is not
    // read past its end.
    const int shown = std::min<int>(5, int(a.lines.size()));
    for (int i = 0; i < shown; ++i) {
        const Line &line = a.lines.at(i);
        auto *row = new QHBoxLayout;
        QLabel *name = elided(line.name, this);
        name->setObjectName(QStringLiteral("salesJournalCardLine"));
        row->addWidget(name, 1);
        row->addWidget(endAligned(line.quantity, 44, this));
        row->addWidget(endAligned(line.value, 64, this));
        column->addLayout(row);
        // An empty text means nothing of this line was returned, and no second row is made for it.
        if (!line.returned.isEmpty()) {
            auto *returned = new QLabel(returnedLabel + QLatin1Char(' ') + line.returned, this);
            returned->setObjectName(QStringLiteral("salesJournalCardReturned"));
            TextStyle red;
            red.color = returnRed();
            red.fontWeight = 600;
            red.applyTo(returned);
            column->addWidget(returned);
        }
    }
    // The item count comes apart from the lines, so a caller may hand over just the first few. A
    // count of 12 with 5 shown gives 7 more; a count equal to or below the lines shown gives zero
    // or less, and the row is left out.
    const int more = a.itemCount - shown;
    if (more > 0) {
        auto *moreLine = new QLabel(AppLocalizations::forActiveLanguage().salesJournalMoreItems(more), this);
        moreLine->setObjectName(QStringLiteral("salesJournalCardMore"));
        secondary(moreLine);
        column->addWidget(moreLine);
    }
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("salesJournalCardDivider"));
    column->addWidget(divider);

    auto *summary = new QHBoxLayout;
    QLabel *totalLabel = elided(a.totalLabel, this, true);
    totalLabel->setObjectName(QStringLiteral("salesJournalCardTotalLabel"));
    summary->addWidget(totalLabel, 1);
    summary->addWidget(endAligned(a.totalValue, 64, this, true));
    column->addLayout(summary);

    const QString main = ColorsManager::blackText().name();
    // The footer is rich text, so each value is escaped first: "A & B" would otherwise be read as
    // markup. The span gives values the main text colour, while the words around them keep the
    // quieter one set by secondary().
    auto value = [&main](const QString &text) {
        return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(main, text.toHtmlEscaped());
    };
    auto *footer = new QLabel(tx(u"دفعات", u"Payments", u"Ödemeler").toHtmlEscaped() + QLatin1Char(' ') + value(a.payments) +
                                  QStringLiteral(" · ") + tx(u"مبلغ الخصم", u"Discount Amount", u"İndirim Tutarı").toHtmlEscaped() +
                                  QLatin1Char(' ') + value(a.discount) + QStringLiteral(" · ") + value(a.paymentMethod),
                              this);
    footer->setObjectName(QStringLiteral("salesJournalCardFooter"));
    footer->setTextFormat(Qt::RichText);
    footer->setWordWrap(true);
    secondary(footer);
    // Two lines high whatever its width: a height that follows the width would have the list lay
    // out the rich text of every card again at each pass.
    QSizePolicy fixedLines = footer->sizePolicy();
    fixedLines.setHeightForWidth(false);
    fixedLines.setVerticalPolicy(QSizePolicy::Fixed);
    footer->setSizePolicy(fixedLines);
    footer->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // A line spacing of 16 gives 16 * 2 + 4 = 36 pixels. Text that would wrap to a third line is
    // cut, and the height stays as computed here if the font changes later.
    footer->setFixedHeight(footer->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(footer);
}
