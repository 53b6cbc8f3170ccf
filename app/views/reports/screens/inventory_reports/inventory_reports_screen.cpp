/*
 * Shows stocktaking reports as a page of three summary figures followed by one tappable card per
 * stocktaking. attach() obtains the controller and ties four of its observables to refresh(),
 * while renderBody() empties the body and builds it again from the controller's current values, so
 * no widget is updated in place. The static helpers turn model values into labels, colours and
 * text, and the summary card uses them to fill its rows. Tapping a card goes back through the
 * screen, which pushes a details screen for that stocktaking.
 */
#include "views/reports/screens/inventory_reports/inventory_reports_screen.h"

#include "core/widgets/calendar_arrow.h"

#include "core/utils/bidi_safe_text.h"
#include "core/widgets/leading_side.h"

#include "core/widgets/layout_clear.h"
#include "views/reports/screens/inventory_reports/inventory_report_details_screen.h"
#include "views/reports/widgets/report_layout.h"
#include "views/sync/first_sync_gate.h"

#include "bindings/registry.h"
#include "controllers/reports/inventory_report_controller.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"
#include "models/stocktaking/stocktaking_headline.h"
#include "models/stocktaking/stocktaking_status.h"
#include "models/stocktaking/stocktaking_type_helper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The texts go to tx() in the order Arabic, English, Turkish. The title is looked up on each call
// instead of being stored.
QString tTitle() { return tx(u"تقارير الجرد", u"Inventory Reports", u"Envanter Raporları"); }

// The name serves both as object name and as the #id in the style selector, so the border applies
// to this frame and not to labels inside it, which are QFrames too. It must therefore be a valid
// style sheet identifier.
QWidget *roundedCard(QWidget *parent, const QString &name)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setFrameShape(QFrame::StyledPanel);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid rgba(0,0,0,30); border-radius: 14px; }").arg(name));
    return card;
}

} // namespace

InventoryReportsScreen::InventoryReportsScreen(QVariantMap arguments, QWidget *parent)
    : ItemReportScreen(QStringLiteral("reports_inventory"), std::move(arguments), parent)
{
    setObjectName(QStringLiteral("InventoryReportsScreen"));
    // Called from this constructor's body, when the base part is complete and virtual calls reach
    // this class. Inside the base constructor they would still resolve to the base versions.
    start();
}

QString InventoryReportsScreen::pageTitle() const
{
    return tTitle();
}

// A missing date and an invalid one both give "-". Capital MM is the month (mm would be minutes),
// so 5 March 2024 reads 05/03/2024.
QString InventoryReportsScreen::_formatDate(const std::optional<QDateTime> &date)
{
    return date && date->isValid() ? date->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

QString InventoryReportsScreen::_formatQuantity(double value)
{
    // Fixed notation with two decimals and a dot whatever the locale: 3 gives "3.00" and -1.5
    // gives "-1.50".
    return QString::number(value, 'f', 2);
}

QString InventoryReportsScreen::_formatMoney(double value)
{
    return CurrencyHelper::formatAmount(value);
}

QList<Report> InventoryReportsScreen::_summaryReports(const InventoryReportSummaryModel &summary)
{
    Report lost;
    lost.title = tx(u"إجمالي الكمية المفقودة", u"Total lost quantity", u"Toplam Kayıp Miktarı");
    lost.value = _formatQuantity(summary.totalLostQuantity) + QLatin1Char(' ') + tx(u"وحدة", u"Unit", u"Birim");
    Report cost;
    cost.title = tx(u"إجمالي تكلفة الفارق (المفقود)", u"Total cost of difference (lost)", u"Farkın Toplam Maliyeti (Kayıp)");
    cost.value = _formatMoney(summary.totalCostOfDifference);
    Report items;
    items.title = tx(u"الأصناف ذات الفروقات", u"Items with differences", u"Farklı Ürünler");
    // The count is formatted with no decimals, so 12 reads "12 Item" and not "12.00 Item".
    items.value = QString::number(summary.itemsWithDifferences, 'f', 0) + QLatin1Char(' ') + tx(u"صنف", u"Item", u"Ürün");
    return {lost, cost, items};
}

QString InventoryReportsScreen::statusLabel(const QString &status)
{
    return stocktakingStatusLabel(status);
}

QColor InventoryReportsScreen::statusColor(const QString &status)
{
    // There is no default case, so a compiler can warn when a new status kind is added. Pending
    // leaves the switch and takes the amber below. The values are ARGB, with FF in front for full
    // opacity.
    switch (stocktakingStatusKind(status)) {
    case StocktakingStatusKind::approved:
        return QColor::fromRgba(0xFF6FD195);
    case StocktakingStatusKind::rejected:
        return QColor::fromRgba(0xFFEF4444);
    case StocktakingStatusKind::pending:
        break;
    }
    return QColor::fromRgba(0xFFF4A261);
}

QList<QPair<QString, QString>> InventoryReportsScreen::cardLines(const InventoryReportCardModel &card, bool canViewCost)
{
    QList<QPair<QString, QString>> out;
    // Trimming only decides whether the title counts as blank; a title with text is shown with its
    // spaces kept.
    out.append({tx(u"العنوان", u"Title", u"Başlık"), card.title.trimmed().isEmpty() ? QStringLiteral("-") : card.title});
    const QString type = card.type.trimmed().isEmpty() ? QStringLiteral("-") : StocktakingTypeHelper::displayLabel(card.type, card.isPartial);
    out.append({tx(u"نوع الجرد", u"Inventory Type", u"Envanter Türü"), type});
    out.append({tx(u"الفرق", u"Difference", u"Fark"), _formatQuantity(card.quantity)});
    // An empty type is passed on as "no value" rather than as an empty string, so jardTotals() can
    // tell the two apart.
    const std::optional<QString> kind = card.type.isEmpty() ? std::nullopt : std::optional<QString>(card.type);
    for (const auto &[label, value] : StocktakingHeadline::jardTotals(card.isPartial, kind, card.countedValue, card.differenceCost)) {
        // The row is recognised by its displayed label, so this works only while jardTotals() and
        // openingBalanceLabel() produce the same text. Without cost permission that one row is
        // left out and the other totals stay.
        if (!canViewCost && label == StocktakingHeadline::openingBalanceLabel())
            continue;
        out.append({label, _formatMoney(value)});
    }
    out.append({tx(u"التاريخ", u"Date", u"Tarih"), _formatDate(card.createdAt)});
    out.append({tx(u"تاريخ الاعتماد", u"Approved At", u"Onay Tarihi"), _formatDate(card.approvedAt)});
    // Notes are optional: the row appears only when they exist and hold more than whitespace, and
    // the first test keeps the dereference valid.
    if (card.notes && !card.notes->trimmed().isEmpty())
        out.append({tx(u"ملاحظات", u"Notes", u"Notlar"), *card.notes});
    return out;
}

void InventoryReportsScreen::attach()
{
    controller_ = &Registry::instance().put<InventoryReportController>();
    // Passing this as the context object makes Qt drop the connections when the screen is
    // destroyed, so the lambda cannot run on a dead screen. A load that changes several of these
    // values triggers several refreshes.
    for (ObservableBase *o : QList<ObservableBase *>{&controller_->cards, &controller_->summary, &controller_->isLoading,
                                                     &controller_->errorMessage})
        connect(o, &ObservableBase::changed, this, [this] { refresh(); });
}

void InventoryReportsScreen::_openInventoryDetails(const InventoryReportCardModel &card)
{
    // The details screen takes the card by value, so it does not depend on the list, which may be
    // rebuilt while it is open.
    AppNavigator::push(QStringLiteral("_InventoryReportDetailsScreen"), new _InventoryReportDetailsScreen(card));
}

void InventoryReportsScreen::renderBody(QVBoxLayout *body)
{
    clearLayout(body);
    // Before attach() has set the controller there is nothing to read, and the body stays empty.
    if (!controller_)
        return;
    QWidget *host = page();
    body->setSpacing(12);
    if (controller_->isLoading.get()) {
        auto *bar = new QProgressBar(host);
        bar->setObjectName(QStringLiteral("inventory_loading"));
        // A range of 0 to 0 puts the bar in Qt's busy mode, which shows activity without a
        // percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        body->addWidget(bar);
    }
    // Neither loading nor an error ends the method: both are placed above the summary and cards,
    // which still show whatever the controller holds.
    if (!controller_->errorMessage.get().isEmpty()) {
        auto *error = new QLabel(controller_->errorMessage.get(), host);
        error->setObjectName(QStringLiteral("inventory_error"));
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("color: #EF4444;"));
        body->addWidget(error);
    }
    auto *grid = new CustomExplinationGrid(_summaryReports(controller_->summary.get()), false, host);
    grid->setObjectName(QStringLiteral("inventory_summary"));
    body->addWidget(grid);
    body->addWidget(_SectionHeader(tx(u"كشف الجرد", u"Inventory Report", u"Envanter Raporu"), host));
    const QList<InventoryReportCardModel> cards = controller_->cards.get();
    if (cards.isEmpty()) {
        // Built without a parent because it is handed straight to the gate, which is the widget
        // added to the body.
        QWidget *empty = _EmptyStateCard(tx(u"لا توجد تقارير جرد.", u"No inventory reports found.", u"Envanter raporu bulunamadı."), nullptr);
        body->addWidget(new FirstSyncGate(empty, false, true, host));
        return;
    }
    // The tap callback holds a guarded pointer, which turns null if the screen is destroyed first.
    // It also copies the card, since the loop variable refers into a local list that is gone when
    // the tap comes.
    QPointer<InventoryReportsScreen> self(this);
    for (const InventoryReportCardModel &card : cards)
        body->addWidget(new _InventorySummaryCard(card, [self, card] {
            if (self)
                self->_openInventoryDetails(card);
        }, host));
}

// The base is given no child at first, because the content is built from card_, which is
// initialised after the base. From here on use card_, as the parameter has been moved from.
_InventorySummaryCard::_InventorySummaryCard(InventoryReportCardModel card, Callback onTap, QWidget *parent)
    : AppTappable(nullptr, std::move(onTap), {}, parent), card_(std::move(card))
{
    setObjectName(QStringLiteral("inventory_card_") + card_.stocktakingId);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    auto *top = new QHBoxLayout;
    const QColor colour = InventoryReportsScreen::statusColor(card_.status);
    auto *pill = new QLabel(InventoryReportsScreen::statusLabel(card_.status), content);
    pill->setObjectName(QStringLiteral("inventory_status"));
    QColor tint = colour;
    tint.setAlphaF(0.12);
    // The pill's background is the status colour at alpha 31 of 255, about 12 percent, behind text
    // in the full colour.
    pill->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,31); border-radius: 10px; padding: 2px 10px;"
                                       " font-weight: bold; font-size: 12px;")
                            .arg(colour.name())
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue()));
    top->addWidget(pill);
    top->addStretch(1);
    top->addWidget(new QLabel(forwardChevron(layoutDirection()), content));
    column->addLayout(top);
    // Cost permission is read once, while the card is built; a later change shows only when the
    // card is created again.
    for (const auto &[label, value] : InventoryReportsScreen::cardLines(card_, ItemReportScreen::canViewCostPrices()))
        column->addWidget(_CardValueRow(label, value, content));
    // Attached last, once all rows are in place; until this call the content widget has no parent.
    setChild(content);
}

// Paints only the card's background; Qt draws the child widgets on top afterwards.
void _InventorySummaryCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    StyleHelper::buildBoxDecoration().paint(p, rect());
}

QWidget *_SectionHeader(const QString &title, QWidget *parent)
{
    QWidget *card = roundedCard(parent, QStringLiteral("inventory_section_header"));
    auto *row = new QHBoxLayout(card);
    auto *label = new QLabel(title, card);
    label->setStyleSheet(QStringLiteral("color: #0277BF; font-weight: bold; font-size: 16px; border: none;"));
    row->addWidget(label);
    return card;
}

QWidget *_EmptyStateCard(const QString &message, QWidget *parent)
{
    QWidget *card = roundedCard(parent, QStringLiteral("inventory_empty_state"));
    auto *column = new QVBoxLayout(card);
    auto *icon = new QLabel(QStringLiteral("📦"), card);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("font-size: 34px; border: none;"));
    column->addWidget(icon);
    auto *text = new QLabel(message, card);
    text->setObjectName(QStringLiteral("inventory_empty_text"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("border: none;"));
    column->addWidget(text);
    return card;
}

QWidget *_CardValueRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("inventory_value_row"));
    // Puts the label on the row itself, so assistive tools can tell which figure it holds although
    // label and value are separate widgets.
    line->setAccessibleName(label);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    auto *l = new QLabel(label, line);
    l->setStyleSheet(QStringLiteral("color: #6B7280; font-weight: 500;"));
    // A figure reads left to right with its sign before it, and every value, figure or word, stands at
    // the row's end.
    auto *v = new QLabel(hasRtlText(value) ? value : isolatedText(value), line);
    v->setObjectName(QStringLiteral("inventory_value"));
    v->setAlignment(Qt::AlignVCenter);
    keepOnTrailingSide(v);
    v->setStyleSheet(QStringLiteral("font-weight: 600;"));
    // Lets long values such as notes grow downwards instead of widening the card.
    v->setWordWrap(true);
    // Equal stretch factors share the row's width evenly between label and value.
    row->addWidget(l, 1);
    row->addWidget(v, 1);
    return line;
}
