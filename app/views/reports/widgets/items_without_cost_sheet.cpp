/*
 * Shows the items behind a report's missing-cost warning, compares them with the figures the
 * report gave and lets a row open its cost source. The constructor builds the fixed header and an
 * empty body, then starts _load, which reads the rows through the replaceable loader and hands the
 * outcome to render. render rebuilds the body as loading, failed, empty or listed. loading_,
 * failed_ and rows_ carry the state between the two, and generation_ tells the current read from
 * an outdated one. A tapped row opens its cost source with a callback that loads again.
 */
#include "views/reports/widgets/items_without_cost_sheet.h"

#include "core/helper/currency_helper.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/layout_clear.h"
#include "services/reports_service.h"
#include "views/categories/widgets/cost_provenance_sheet.h"
#include "views/reports/widgets/profit_sheet_shell.h"
#include "views/reports/widgets/profit_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kWarning = QColor::fromRgba(0xFFFF5C00);

QCoro::Task<QList<ItemWithoutCostRowModel>> readFromService(ItemsWithoutCostSheet::Dates from, ItemsWithoutCostSheet::Dates to)
{
    co_return co_await ReportsService::getItemsWithoutCost(from, to);
}

// The row and the name are taken by value, so they live in the coroutine's frame while the sheet
// is open, even if the list they came from is rebuilt meanwhile.
QCoro::Task<void> openProvenance(QWidget *context, ItemWithoutCostRowModel row, QString name, std::function<void()> onCorrected)
{
    co_await CostProvenanceSheet::show(context, row.organizationId, row.productId, name, row.onHand, std::move(onCorrected));
}

// A box tinted with its colour, framed in the same colour.
class TintedBox : public QWidget {
public:
    TintedBox(QColor color, double fill, double border, QWidget *parent)
        : QWidget(parent), color_(color), fill_(fill), border_(border)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset centres the 1 wide pen on whole pixels and keeps the frame inside
        // the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        QColor f = color_;
        f.setAlphaF(fill_);
        p.fillPath(path, f);
        QColor b = color_;
        b.setAlphaF(border_);
        p.setPen(QPen(b, 1));
        p.drawPath(path);
    }

private:
    QColor color_;
    double fill_, border_;
};

QString money(double amount) { return CurrencyHelper::formatAmount(amount); }

QString itemsJoiner() { return tx(u" صنف · ", u" items · ", u" urun · "); }

// Used for the report's own figures as well as for the loaded rows, so both read alike: 3 items
// and 7 lines give "3 items · 7 sold lines · ", then the amount.
QString countsLine(int items, int lines, double revenue)
{
    return QString::number(items) + itemsJoiner() + QString::number(lines) +
           tx(u" سطر بيع · ", u" sold lines · ", u" satis satiri · ") + money(revenue) +
           tx(u" خارج حساب الربح", u" outside profit", u" kar disinda");
}

int lineSum(const QList<ItemWithoutCostRowModel> &rows)
{
    int n = 0;
    for (const auto &r : rows)
        n += r.lineCount;
    return n;
}

double revenueSum(const QList<ItemWithoutCostRowModel> &rows)
{
    double sum = 0;
    for (const auto &r : rows)
        sum += r.amountWithoutCost;
    return sum;
}

QLabel *wrapped(const QString &text, int px, int weight, QWidget *parent, QColor color, const QString &name)
{
    auto *l = profitLabel(text, px, weight, parent, color);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
}

} // namespace

_ItemWithoutCostTile::_ItemWithoutCostTile(QString name, QString detail, QString amount, QColor amountColor, bool opens, QWidget *parent)
    : PaintedTextWidget(nullptr, {}, {}, parent), name_(std::move(name)), detail_(std::move(detail)), amount_(std::move(amount)),
      amountColor_(amountColor), opens_(opens)
{
    setObjectName(QStringLiteral("itemWithoutCostRow"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Has to come after the texts are stored, because refont measures amount_.
    refont();
}

QString _ItemWithoutCostTile::caption() { return tx(u"مبيعات غير محتسبة", u"Sales not counted", u"Hesaplanmayan satis"); }

QFont _ItemWithoutCostTile::fontOf(int pixelSize, int weight) const
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Derives the four fonts from the widget's font and measures the amount column, which is as wide
// as the wider of the amount and its caption. Setting placedWidth_ to -1 drops the stored
// geometry, since that was measured with the former fonts.
void _ItemWithoutCostTile::refont()
{
    nameFont_ = fontOf(13, QFont::DemiBold);
    detailFont_ = fontOf(11, QFont::Normal);
    amountFont_ = fontOf(13, QFont::Bold);
    captionFont_ = fontOf(10, QFont::Normal);
    amountsWidth_ = std::max(QFontMetrics(amountFont_).horizontalAdvance(amount_), QFontMetrics(captionFont_).horizontalAdvance(caption()));
    placedWidth_ = -1;
}

void _ItemWithoutCostTile::changeEvent(QEvent *event)
{
    // A repaint is enough here: the places are kept in left-to-right terms and mirrored while
    // painting, so the stored geometry stays valid.
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
    PaintedTextWidget::changeEvent(event);
}

// Works out all rectangles for one width and keeps them until the width or the fonts change, so
// the size hints and paintEvent share one result. Example: at width 400 with a chevron and an
// amount column of 90, end goes from 396 to 368, the amounts start at 278 and the texts get 264.
// Without the chevron the amounts start at 306 and the texts get 292.
_ItemWithoutCostTile::Places _ItemWithoutCostTile::placesAt(int width) const
{
    if (width == placedWidth_)
        return places_;
    constexpr int kSide = 4, kEnds = 6, kGap = 10, kChevron = 18;
    const QFontMetrics nameMetrics(nameFont_), detailMetrics(detailFont_), amountMetrics(amountFont_), captionMetrics(captionFont_);
    int end = width - kSide;
    Places p;
    if (opens_) {
        p.chevron = QRect(end - kChevron, 0, kChevron, kChevron);
        end -= kChevron + kGap;
    }
    const int amountsLeft = end - amountsWidth_;
    // In a very narrow tile the subtraction goes below zero; a width of 1 keeps the wrapping
    // rectangle valid.
    const int textWidth = std::max(1, amountsLeft - kGap - kSide);
    // Up to two lines of the name; one without wrapping it when it fits.
    int nameHeight = nameMetrics.height();
    // A longer name is measured with wrapping and capped at two lines: with a line spacing of 16
    // the height is at most 34, and the lines beyond that are cut off when drawn.
    if (nameMetrics.horizontalAdvance(name_) > textWidth)
        nameHeight = std::min(nameMetrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, name_).height(),
                              nameMetrics.lineSpacing() * 2 + 2);
    const int textsHeight = nameHeight + 2 + detailMetrics.height();
    const int amountsHeight = amountMetrics.height() + captionMetrics.height();
    // The taller column sets the height and the other is centred against it. With texts of 34 and
    // amounts of 30, the texts start at 6, the amounts at 8 and the tile is 46 high.
    const int inner = std::max(textsHeight, amountsHeight);
    const int textsTop = kEnds + (inner - textsHeight) / 2;
    p.name = QRect(kSide, textsTop, textWidth, nameHeight);
    p.detail = QRect(kSide, textsTop + nameHeight + 2, textWidth, detailMetrics.height());
    const int amountsTop = kEnds + (inner - amountsHeight) / 2;
    p.amount = QRect(amountsLeft, amountsTop, amountsWidth_, amountMetrics.height());
    p.caption = QRect(amountsLeft, amountsTop + amountMetrics.height(), amountsWidth_, captionMetrics.height());
    // The chevron's top is set this late because it depends on inner, which is not known when its
    // horizontal place is chosen.
    if (opens_)
        p.chevron.moveTop(kEnds + (inner - kChevron) / 2);
    p.height = inner + 2 * kEnds;
    placedWidth_ = width;
    places_ = p;
    return p;
}

int _ItemWithoutCostTile::heightForWidth(int width) const { return placesAt(width).height; }

QSize _ItemWithoutCostTile::sizeHint() const
{
    // The height depends on the width because the name may wrap, so the current width is used, or
    // the hinted one while there is none.
    const int w = width() > 0 ? width() : amountsWidth_ + 240;
    return {amountsWidth_ + 240, heightForWidth(w)};
}

// Leaves 80 beside the amount column, so a layout can narrow the tile well below its hint; the
// name then wraps and the detail is elided.
QSize _ItemWithoutCostTile::minimumSizeHint() const { return {amountsWidth_ + 80, heightForWidth(width() > 0 ? width() : amountsWidth_ + 240)}; }

void _ItemWithoutCostTile::paintEvent(QPaintEvent *)
{
    const Places p = placesAt(width());
    const Qt::LayoutDirection dir = layoutDirection();
    // Mirrors a rectangle within the tile for right-to-left: at width 400, texts at 4 with a width
    // of 264 move to 132.
    auto placed = [&](const QRect &r) { return QStyle::visualRect(dir, rect(), r); };
    QPainter painter(this);
    painter.setPen(profitMainText());
    painter.setFont(nameFont_);
    painter.drawText(placed(p.name), int(Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap), name_);
    painter.setPen(profitMutedText());
    painter.setFont(detailFont_);
    painter.drawText(placed(p.detail), int(Qt::AlignLeading | Qt::AlignVCenter),
                     QFontMetrics(detailFont_).elidedText(detail_, Qt::ElideRight, p.detail.width()));
    painter.setFont(captionFont_);
    painter.drawText(placed(p.caption), int(Qt::AlignTrailing | Qt::AlignVCenter), caption());
    painter.setPen(amountColor_);
    painter.setFont(amountFont_);
    painter.drawText(placed(p.amount), int(Qt::AlignTrailing | Qt::AlignVCenter), amount_);
    if (opens_) {
        QPixmap chevron = ImageHelper::appSvgImage(QStringLiteral("chevron-right"), profitMutedText(), p.chevron.height(), p.chevron.width());
        // visualRect moves the arrow's place but does not turn the picture, so the image itself is
        // flipped.
        if (dir == Qt::RightToLeft)
            chevron = QPixmap::fromImage(chevron.toImage().mirrored(true, false));
        painter.drawPixmap(placed(p.chevron), chevron);
    }
}

// Returns a reference to one static shared by all sheets: assigning to it changes what later loads
// call. It starts as readFromService.
ItemsWithoutCostSheet::Loader &ItemsWithoutCostSheet::loader()
{
    static Loader load = readFromService;
    return load;
}

// Replaceable in the same way as loader(), and starts as openProvenance.
ItemsWithoutCostSheet::CostSourceOpener &ItemsWithoutCostSheet::costSourceOpener()
{
    static CostSourceOpener open = openProvenance;
    return open;
}

QCoro::Task<void> ItemsWithoutCostSheet::show(QWidget *context, Dates from, Dates to, int reportedItemCount,
                                              int reportedLineCount, double reportedRevenue, std::function<void()> onStale)
{
    Args args{from, to, reportedItemCount, reportedLineCount, reportedRevenue, std::move(onStale)};
    AppSheet::Options options;
    options.maxWidth = 620;
    options.maxHeight = 720;
    options.cornerRadius = 24;
    // The builder holds its own copy of the arguments. Its flag is inverted for the constructor:
    // inside a bottom sheet desktop is false, which brings the drag handle and the height limit.
    AppSheet::SheetBuilder builder = [args](bool inSheet) -> QWidget * { return new ItemsWithoutCostSheet(args, !inSheet); };
    co_await AppSheet::show(context, std::move(builder), std::move(options));
}

// Compares the counts exactly, but the revenue with a tolerance of 0.005, as sums of doubles
// rarely match to the last bit. A reported 100.00 agrees with 100.004 and differs from 100.01; the
// extra 1e-9 absorbs rounding at the limit itself.
bool ItemsWithoutCostSheet::divergesFrom(const QList<ItemWithoutCostRowModel> &rows, int itemCount, int lineCount, double revenue)
{
    return rows.size() != itemCount || lineSum(rows) != lineCount || std::fabs(revenueSum(rows) - revenue) > 0.005 + 1e-9;
}

// A single row of unknown kind turns grouping off for the whole list. The grouped view walks
// through two kinds only, so such a row would match neither and disappear.
bool ItemsWithoutCostSheet::isSplit(const QList<ItemWithoutCostRowModel> &rows)
{
    if (rows.isEmpty())
        return false;
    for (const auto &r : rows)
        if (r.gapKind == ItemCostGapKind::unknown)
            return false;
    return true;
}

QString ItemsWithoutCostSheet::displayName(const ItemWithoutCostRowModel &row)
{
    // A name made of blanks counts as missing, like an empty one.
    const QString name = row.productName.trimmed();
    return name.isEmpty() ? tx(u"صنف محذوف", u"Deleted item", u"Silinmis urun") : name;
}

ItemsWithoutCostSheet::ItemsWithoutCostSheet(Args args, bool desktop, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), desktop_(desktop)
{
    setObjectName(QStringLiteral("itemsWithoutCostSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, desktop_ ? 16 : 10, 0, 0);
    column->setSpacing(0);
    if (!desktop_) {
        column->addWidget(AppSheet::dragHandle(this), 0, Qt::AlignHCenter);
        column->addSpacing(10);
    }
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 0, 12, 12);
    header->setSpacing(10);
    header->addWidget(ImageHelper::appSvgLabel(QStringLiteral("warning-2"), kWarning, 22, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrapped(tx(u"أصناف لم تُحتسب تكلفتها", u"Items with no cost counted", u"Maliyeti hesaplanmayan urunler"), 16,
                             QFont::Bold, this, profitMainText(), QStringLiteral("itemsWithoutCostTitle")));
    counts_ = wrapped(QString(), 12, QFont::Normal, this, profitMutedText(), QStringLiteral("itemsWithoutCostCounts"));
    texts->addWidget(counts_);
    header->addLayout(texts, 1);
    header->addWidget(AppSheet::closeButton(tx(u"إغلاق", u"Close", u"Kapat"), this), 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(profitDivider(this));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("itemsWithoutCostBody"));
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(20, 12, 20, 20);
    body_->setSpacing(10);
    column->addWidget(profitSheetScroll(content, desktop_, this), 1);
    // counts_ and body_ must both exist before this call, since render writes to them. It puts
    // something in the body before the read begins.
    render();
    QCoro::connect(_load(), this, [] {});
}

void ItemsWithoutCostSheet::showEvent(QShowEvent *event)
{
    // Limits the sheet to 85 percent of the window, so 680 in a window 800 high. When the sheet is
    // itself the window, the limit would come from its own height, so it is left out.
    if (!desktop_ && window() != this)
        setMaximumHeight(int(window()->height() * 0.85));
    QWidget::showEvent(event);
}

QCoro::Task<void> ItemsWithoutCostSheet::_load()
{
    // Each load takes the next number, so only the latest may change the state. If load 1 is still
    // waiting when load 2 starts, generation_ is 2 and the result of load 1 is dropped when it
    // arrives.
    const int generation = ++generation_;
    if (!loading_) {
        loading_ = true;
        render();
    }
    QPointer<ItemsWithoutCostSheet> self(this);
    std::optional<QList<ItemWithoutCostRowModel>> result;
    try {
        // The function is copied into this coroutine's frame, so replacing loader() during a read
        // does not destroy the one in use.
        Loader load = loader();
        result = co_await load(args_.from, args_.to);
    } catch (...) {
        // Whatever the loader throws ends as a missing result, which render shows as the error
        // with the retry button.
        result.reset();
    }
    // The sheet may be gone after the await; self is tested first because generation_ is a member
    // and can be read only while the object exists.
    if (!self || generation != generation_)
        co_return;
    // A missing result and an empty list are kept apart: the first is a failure, the second a
    // successful read that found nothing.
    failed_ = !result.has_value();
    rows_ = result.value_or(QList<ItemWithoutCostRowModel>());
    loading_ = false;
    render();
    // A failed read says nothing about the report's figures, so it does not call onStale. The
    // reported figures in args_ stay as given, so each later load that still differs calls it
    // again. The call comes last, after the state is stored and drawn.
    if (result && divergesFrom(rows_, args_.reportedItemCount, args_.reportedLineCount, args_.reportedRevenue) && args_.onStale)
        args_.onStale();
}

void ItemsWithoutCostSheet::render()
{
    // Until rows have been read, the header repeats the report's figures; after that it counts the
    // rows themselves.
    if (loading_ || failed_)
        counts_->setText(countsLine(args_.reportedItemCount, args_.reportedLineCount, args_.reportedRevenue));
    else
        counts_->setText(countsLine(int(rows_.size()), lineSum(rows_), revenueSum(rows_)));

    // Each render starts from an empty body, and the early returns below leave one state in it at
    // a time.
    clearLayout(body_);
    QWidget *content = body_->parentWidget();
    if (loading_) {
        body_->addSpacing(24);
        auto *spinner = new CustomLoadingWidget(36, QColor(), content);
        spinner->setObjectName(QStringLiteral("itemsWithoutCostLoading"));
        body_->addWidget(spinner, 0, Qt::AlignHCenter);
        body_->addSpacing(24);
        return;
    }
    if (failed_) {
        body_->addSpacing(12);
        body_->addWidget(ImageHelper::appSvgLabel(QStringLiteral("ntf_cancel"), profitRed(), 36, content), 0, Qt::AlignHCenter);
        auto *text = wrapped(tx(u"تعذّرت قراءة الأصناف اللي خلف التحذير.", u"Couldn't read the items behind the warning.",
                                u"Uyarinin arkasindaki urunler okunamadi."),
                             13, QFont::Normal, content, profitMainText(), QStringLiteral("itemsWithoutCostError"));
        text->setAlignment(Qt::AlignCenter);
        body_->addWidget(text);
        auto *retry = new QPushButton(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"), content);
        retry->setObjectName(QStringLiteral("itemsWithoutCostRetry"));
        retry->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("refresh"), profitAccent(), 16, 16)));
        connect(retry, &QPushButton::clicked, this, [this] { QCoro::connect(_load(), this, [] {}); });
        body_->addWidget(retry, 0, Qt::AlignHCenter);
        return;
    }
    // Two cases end here. If the report counted none, the text says nothing is missing; if it
    // counted 5 and the read finds 0, the text says that every item has a cost now and names the
    // 5.
    if (rows_.isEmpty()) {
        body_->addSpacing(12);
        body_->addWidget(ImageHelper::appSvgLabel(QStringLiteral("tick"), profitGreen(), 36, content), 0, Qt::AlignHCenter);
        const QString message =
            args_.reportedItemCount < 1
                ? tx(u"ما في أصناف بلا تكلفة محتسبة في هذه الفترة.", u"No item is missing a counted cost in this period.",
                     u"Bu donemde maliyeti hesaplanmamis urun yok.")
                : tx(u"كل الأصناف صار إلها تكلفة محتسبة — التقرير كان يعدّ ",
                     u"Every item has a counted cost now — the report counted ",
                     u"Artik her urunun hesaplanmis maliyeti var — rapor acildiginda ") +
                      QString::number(args_.reportedItemCount) +
                      tx(u" وقت ما انفتح. حدّثناه.", u" when it was opened. It has been refreshed.", u" sayiyordu. Rapor yenilendi.");
        auto *text = wrapped(message, 13, QFont::Normal, content, profitMainText(), QStringLiteral("itemsWithoutCostEmpty"));
        text->setAlignment(Qt::AlignCenter);
        body_->addWidget(text);
        return;
    }

    // This is the test _load uses for onStale, so the note and the call to the report depend on
    // the same condition; change both together.
    if (divergesFrom(rows_, args_.reportedItemCount, args_.reportedLineCount, args_.reportedRevenue)) {
        auto *note = new TintedBox(QColor::fromRgba(0xFFFFA000), 0.10, 0.35, content);
        note->setObjectName(QStringLiteral("itemsWithoutCostStaleNote"));
        auto *row = new QHBoxLayout(note);
        row->setContentsMargins(12, 10, 12, 10);
        row->addWidget(ImageHelper::appSvgLabel(QStringLiteral("refresh"), QColor::fromRgba(0xFFFF8F00), 18, note), 0, Qt::AlignTop);
        row->addWidget(wrapped(tx(u"تغيّرت الأرقام من وقت ما انفتح التقرير — كان يعدّ ",
                                  u"These numbers changed since the report was opened — it counted ",
                                  u"Rapor acildigindan beri sayilar degisti — ") +
                                   QString::number(args_.reportedItemCount) + itemsJoiner() +
                                   QString::number(args_.reportedLineCount) +
                                   tx(u" سطر. حدّثنا التقرير.", u" lines. The report has been refreshed.",
                                      u" satir sayiyordu. Rapor yenilendi."),
                               12, QFont::Normal, note, profitMainText(), QStringLiteral("staleText")),
                       1);
        body_->addWidget(note);
    }
    if (isSplit(rows_)) {
        // The order of this list is the order on screen: items that need action come before those
        // that settle on their own. A kind without rows gets no header.
        for (ItemCostGapKind kind : {ItemCostGapKind::noCostSource, ItemCostGapKind::awaitingCost}) {
            QList<ItemWithoutCostRowModel> group;
            for (const auto &r : rows_)
                if (r.gapKind == kind)
                    group.append(r);
            if (group.isEmpty())
                continue;
            body_->addWidget(groupHeader(kind, group));
            for (const auto &r : group)
                body_->addWidget(itemRow(r));
        }
    } else {
        // The ungrouped list keeps the order in which the loader returned the rows.
        for (const auto &r : rows_)
            body_->addWidget(itemRow(r));
    }
    auto *explainer = new QWidget(content);
    explainer->setObjectName(QStringLiteral("itemsWithoutCostExplainer"));
    auto *er = new QHBoxLayout(explainer);
    er->setContentsMargins(0, 4, 0, 0);
    er->addWidget(ImageHelper::appSvgLabel(QStringLiteral("info-circle"), profitMutedText(), 16, explainer), 0, Qt::AlignTop);
    er->addWidget(
        wrapped(tx(u"الربح = سعر البيع − سعر التكلفة. ما دام سطر البيع ما إله تكلفة محسوبة، الصنف بيخرج من حساب الربح كلياً — لا ربحه ولا مبيعاته بتدخل بالإجمالي. وما مننزّل تكلفة بالتخمين: بتضل المبيعات برّا الإجمالي لحد ما تصير إلها تكلفة حقيقية.",
                   u"Profit = sell price − cost price. While a sale line has no cost worked out, the item drops out of the profit calculation entirely — neither its profit nor its sales reach the total. An estimated cost is never filled in: the sale stays outside the total until a real cost exists behind it.",
                   u"Kar = satis fiyati − maliyet fiyati. Bir satis satirinin maliyeti hesaplanmadigi surece urun kar hesabindan tamamen cikar — ne kari ne de satisi toplama girer. Tahmini bir maliyet asla yazilmaz: arkasinda gercek bir maliyet olusana kadar satis toplam disinda kalir."),
                11, QFont::Normal, explainer, profitMutedText(), QStringLiteral("explainerText")),
        1);
    body_->addWidget(explainer);
}

// Expects the rows of one kind only, as the count and the amount are taken from the list it is
// given: two rows of 30 and 12.5 give 2 items and 42.5. The kind selects the colour, icon, title
// and explanation together.
QWidget *ItemsWithoutCostSheet::groupHeader(ItemCostGapKind kind, const QList<ItemWithoutCostRowModel> &rows)
{
    const bool noSource = kind == ItemCostGapKind::noCostSource;
    const QColor color = noSource ? kWarning : profitAccent();
    auto *box = new TintedBox(color, 0.08, 0.30, body_->parentWidget());
    box->setObjectName(noSource ? QStringLiteral("groupNoCostSource") : QStringLiteral("groupAwaitingCost"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(ImageHelper::appSvgLabel(noSource ? QStringLiteral("ntf_gpp_bad") : QStringLiteral("time"), color, 18, box));
    head->addWidget(wrapped(noSource ? tx(u"ما إلها تكلفة — بدها إجراء", u"No cost source — needs action",
                                          u"Maliyet kaynagi yok — islem gerekiyor")
                                     : tx(u"بانتظار احتساب التكلفة", u"Awaiting cost", u"Maliyet bekleniyor"),
                            13, QFont::Bold, box, color, QStringLiteral("groupTitle")),
                    1);
    column->addLayout(head);
    column->addWidget(wrapped(QString::number(rows.size()) + itemsJoiner() + money(revenueSum(rows)), 12, QFont::DemiBold, box,
                              profitMainText(), QStringLiteral("groupCounts")));
    column->addWidget(wrapped(
        noSource
            ? tx(u"ما في فاتورة شراء ولا جرد بيقدر يسعّر هالكميات: يا إنّ الصنف ما انشترى من النظام، يا إنّه انباع ورصيده صفر أو بالسالب. سجّل فاتورة شراء أو جرد وبيرجع للحساب.",
                 u"No purchase invoice or stocktake can price these units: either the item was never bought through the system, or it sold while its stock was zero or negative. Record a purchase or a stocktake and it counts again.",
                 u"Hicbir alis faturasi veya sayim bu miktarlari fiyatlandiramaz: urun ya sistemden hic alinmadi ya da stogu sifir veya eksiyken satildi. Bir alis veya sayim kaydedin, yeniden hesaba katilir.")
            : tx(u"في مخزون بيقدر يسعّرها، بس التكلفة لسه ما انختمت على سطر البيع. بتتحسب لحالها، وما في إشي لازم تعمله هون.",
                 u"Stock can price these — the cost just hasn't been stamped on the sale line yet. It settles on its own, and nothing here needs your attention.",
                 u"Stok bunlari fiyatlandirabilir — maliyet henuz satis satirina islenmedi. Kendiliginden cozulur, burada yapmaniz gereken bir sey yok."),
        11, QFont::Normal, box, profitMutedText(), QStringLiteral("groupExplanation")));
    return box;
}

QWidget *ItemsWithoutCostSheet::itemRow(const ItemWithoutCostRowModel &row)
{
    QStringList detail;
    // A blank bar code is left out entirely, so the detail does not begin with a separator.
    if (!row.barCode.trimmed().isEmpty())
        detail << row.barCode.trimmed();
    detail << QString::number(row.lineCount) + tx(u" سطر · ", u" lines · ", u" satir · ") + QString::number(row.invoiceCount) +
                  tx(u" فاتورة", u" invoices", u" fatura");
    // Only rows awaiting their cost are muted; all other kinds, the unknown one included, keep the
    // warning colour.
    const QColor amountColor = row.gapKind == ItemCostGapKind::awaitingCost ? profitMutedText() : kWarning;
    auto *tile = new _ItemWithoutCostTile(displayName(row), detail.join(QStringLiteral(u"  ·  ")), money(row.amountWithoutCost),
                                          amountColor, row.canOpenCostSource(), body_->parentWidget());
    // The handler keeps its own copy of the row, because rows_ is replaced by the next load and a
    // reference into it would dangle.
    if (tile->opens())
        tile->setOnTap([this, row] { openRow(row); });
    return tile;
}

void ItemsWithoutCostSheet::openRow(const ItemWithoutCostRowModel &row)
{
    QPointer<ItemsWithoutCostSheet> self(this);
    // The opened view may call this after the sheet has closed, so it holds a QPointer and does
    // nothing then. Otherwise it reads the rows again, and an item whose cost was corrected can
    // leave the list.
    std::function<void()> reload = [self] {
        if (self)
            QCoro::connect(self->_load(), self.data(), [] {});
    };
    // Copied for the same reason as the loader: the function stays whole for the call even if the
    // shared one is replaced.
    CostSourceOpener open = costSourceOpener();
    QCoro::connect(open(this, row, displayName(row), std::move(reload)), this, [] {});
}
