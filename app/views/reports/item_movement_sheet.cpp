/*
 * Shows the stock movements of one product, newest page by page, grouped under day headings with a
 * filter by kind. The constructor puts up a loading view and starts _loadDetail(), which calls
 * buildList() whether or not the product was found. The list then pulls pages through fetchRows()
 * and turns each row into widgets with buildRow(), which relies on rows being built in index order
 * to place the day headings. Headings wait in openDays_ until refreshDayHeaders() can total a
 * complete day. Choosing another kind resets the list, while expanded_ keeps the opened rows by
 * transaction id.
 */
#include "views/reports/item_movement_sheet.h"

#include "bindings/registry.h"
#include "core/error/app_errors.h"
#include "core/error/result.h"
#include "core/helper/currency_helper.h"
#include "core/helper/image_helper.h"
#include "core/helper/localization_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/styles/decoration.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/display_number.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/wrap_layout.h"
#include "services/auth/auth_service.h"
#include "services/reports/item_movement_report_service.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// How one kind reads and looks: its labels, direction, icon, badge background (light, dark) and accent.
struct KindLook {
    QString kind;
    // The three labels point at string literals, which live as long as the program, so copying a
    // look copies no text.
    const char16_t *ar;
    const char16_t *en;
    const char16_t *tr;
    // Decides the sign of the quantity and which of the two day totals it is added to.
    bool incoming;
    QString icon;
    // Colours are written as 0xAARRGGBB; the leading FF makes them opaque.
    QRgb badgeLight;
    QRgb badgeDark;
    QRgb accent;
};

// The one table behind labels, signs, icons and colours, built on the first call. Its order is
// also the order of the filter's choices, and purchase has to stay first because lookOf() falls
// back to the first entry. A new kind needs an entry here to get its own label, direction and
// place in the filter.
const QList<KindLook> &kindLooks()
{
    static const QList<KindLook> looks{
        {.kind = ItemMovementKinds::purchase, .ar = u"شراء", .en = u"Purchase", .tr = u"Satın Alma", .incoming = true,
         .icon = QStringLiteral("truck"), .badgeLight = 0xFFEAFBF3, .badgeDark = 0xFF14301F, .accent = 0xFF28B47E},
        {.kind = ItemMovementKinds::sales, .ar = u"المبيعات", .en = u"Sales", .tr = u"Satışlar", .incoming = false,
         .icon = QStringLiteral("point-of-sale"), .badgeLight = 0xFFF1EFFF, .badgeDark = 0xFF1F1D30, .accent = 0xFF0277BF},
        {.kind = ItemMovementKinds::purchaseReturn, .ar = u"مردود شراء", .en = u"Purchase Return", .tr = u"Alış İadesi",
         .incoming = false, .icon = QStringLiteral("receipt-refund"), .badgeLight = 0xFFFFECEC, .badgeDark = 0xFF33201F,
         .accent = 0xFFF28C44},
        {.kind = ItemMovementKinds::salesReturn, .ar = u"مردود بيع", .en = u"Sales Return", .tr = u"Satış İadesi",
         .incoming = true, .icon = QStringLiteral("reply-all"), .badgeLight = 0xFFFFECEC, .badgeDark = 0xFF33201F,
         .accent = 0xFFE66060},
        {.kind = ItemMovementKinds::stocktakingIn, .ar = u"جرد — زيادة", .en = u"Stocktaking — increase",
         .tr = u"Sayım — artış", .incoming = true, .icon = QStringLiteral("fact-check"), .badgeLight = 0xFFEAFBF3,
         .badgeDark = 0xFF14301F, .accent = 0xFF28B47E},
        {.kind = ItemMovementKinds::stocktakingOut, .ar = u"جرد — نقص", .en = u"Stocktaking — decrease",
         .tr = u"Sayım — azalış", .incoming = false, .icon = QStringLiteral("fact-check"), .badgeLight = 0xFFFFECEC,
         .badgeDark = 0xFF33201F, .accent = 0xFFE66060},
        {.kind = ItemMovementKinds::transferIn, .ar = u"تحويل مخزون وارد", .en = u"Storage transfer in",
         .tr = u"Depo transferi giriş", .incoming = true, .icon = QStringLiteral("swap-horizontal"),
         .badgeLight = 0xFFEAFBF3, .badgeDark = 0xFF14301F, .accent = 0xFF28B47E},
        {.kind = ItemMovementKinds::transferOut, .ar = u"تحويل مخزون صادر", .en = u"Storage transfer out",
         .tr = u"Depo transferi çıkış", .incoming = false, .icon = QStringLiteral("swap-horizontal"),
         .badgeLight = 0xFFFFECEC, .badgeDark = 0xFF33201F, .accent = 0xFFE66060},
        {.kind = ItemMovementKinds::chainIn, .ar = u"ترحيل بضاعة وارد", .en = u"Branch transfer in",
         .tr = u"Şube transferi giriş", .incoming = true, .icon = QStringLiteral("buliding"), .badgeLight = 0xFFEAFBF3,
         .badgeDark = 0xFF14301F, .accent = 0xFF28B47E},
        {.kind = ItemMovementKinds::chainOut, .ar = u"ترحيل بضاعة صادر", .en = u"Branch transfer out",
         .tr = u"Şube transferi çıkış", .incoming = false, .icon = QStringLiteral("buliding"), .badgeLight = 0xFFFFECEC,
         .badgeDark = 0xFF33201F, .accent = 0xFFE66060},
    };
    return looks;
}

// The look of a kind; any other kind text looks like a purchase.
const KindLook &lookOf(const QString &kind)
{
    for (const KindLook &look : kindLooks())
        if (look.kind == kind)
            return look;
    return kindLooks().first();
}

const QRgb kGreen = 0xFF28B47E;
const QRgb kRed = 0xFFE66060;
// The typographic minus sign U+2212, not the ASCII hyphen; code that compares or parses these
// texts has to use the same character.
const QString kMinus = QStringLiteral("\u2212");

QLabel *text(const QString &value, const TextStyle &style, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(value, parent);
    label->setObjectName(name);
    style.applyTo(label);
    return label;
}

// A rounded tile with a thin border, painted rather than styled so that thousands stay cheap.
class BorderedTile : public QWidget {
public:
    explicit BorderedTile(QWidget *parent = nullptr) : QWidget(parent) {}
    // May stay empty; the tile then ignores taps.
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(isDarkMode() ? ColorsManager::grayLight700() : ColorsManager::grayLight200(), 1));
        p.setBrush(isDarkMode() ? ColorsManager::blackLight900() : ColorsManager::white());
        // The half-pixel inset centres the one-pixel pen on the outermost pixels. Without it half
        // of the border would fall outside the widget and be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release and tests the position, so pressing on the tile and dragging off it
        // before letting go does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
};

// The kind's icon on its rounded badge, painted rather than styled.
class KindBadge : public QLabel {
public:
    KindBadge(QColor background, QWidget *parent) : QLabel(parent), background_(background) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // This painter lives in its own block so that it ends before QLabel::paintEvent opens
            // another; Qt allows one active painter per widget. The icon is drawn second and so
            // lies on top of the badge.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(background_);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor background_;
};

// A filled pill: the colour at 12 % behind text in the colour.
QLabel *netChip(const QString &value, QRgb colour, const QString &name)
{
    // The same colour serves twice: name() drops the alpha for the solid text, while HexArgb keeps
    // the 0.12 for the background.
    QColor back = QColor::fromRgba(colour);
    back.setAlphaF(0.12);
    auto *chip = new QLabel(value);
    chip->setObjectName(name);
    // Keeps the sign to the left of the digits when the interface runs right to left.
    chip->setLayoutDirection(Qt::LeftToRight);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 8px; font-weight: 700; }")
                            .arg(QColor::fromRgba(colour).name(), back.name(QColor::HexArgb)));
    return chip;
}

// A thin horizontal line in the border colour.
QFrame *thinLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(ColorsManager::grayLight300().name()));
    return line;
}

// Stands in for an empty detail value, so its row still shows something beside the label.
QString dash(const QString &value) { return value.isEmpty() ? QStringLiteral("-") : value; }

// One page of rows as the list's items; a failed read becomes the list's error.
QCoro::Task<Result<QVariantList>> fetchRows(ItemMovementSheet::Reads read, QString product, QString org, QString kind, int limit,
                                            int offset)
{
    // The parameters are taken by value because the coroutine outlives the call that started it;
    // references could dangle once it is suspended.
    try {
        // Mind the order: the list asks with offset, then limit, while this read takes limit, then
        // offset. A request for offset 50 and limit 25 arrives here as 25, 50.
        QCoro::Task<QList<ItemMovementTransactionDetailModel>> reading = read.page(product, org, kind, limit, offset);
        const QList<ItemMovementTransactionDetailModel> rows = co_await std::move(reading);
        QVariantList items;
        items.reserve(rows.size());
        // Each item holds exactly an ItemMovementTransactionDetailModel. _dayGroup() and
        // buildRow() cast the raw data back to that type without a check, so another type here
        // would be undefined behaviour there.
        for (const ItemMovementTransactionDetailModel &row : rows)
            items.append(QVariant::fromValue(row));
        co_return items;
    } catch (const std::exception &e) {
        co_return UnexpectedFailure(QString::fromUtf8(e.what()));
    }
}

} // namespace

// ---- texts and rules --------------------------------------------------------------------------

ItemMovementSheet::Reads &ItemMovementSheet::reads()
{
    // One shared pair of reads, returned by reference, so assigning to it changes the source of
    // data for later calls. The first function fetches the product's detail, the second one page
    // of its movements.
    static Reads r{
        [](QString productId, QString organizationId) {
            // The detail's read goes first; the ledger that the first page cuts is read beside it.
            QCoro::Task<std::optional<CurrentItemReportModel>> detail =
                _ItemMovementReportService::getItemMovementProductDetail(productId, organizationId);
            // Both strings are moved from here, so the detail's read has to be started before this
            // line and nothing may use them after it.
            _ItemMovementReportService::prefetchLedger(std::move(productId), std::move(organizationId));
            return detail;
        },
        [](QString productId, QString organizationId, QString kind, int limit, int offset) {
            return _ItemMovementReportService::getItemMovementTransactionsPage(std::move(productId), std::move(organizationId),
                                                                              std::move(kind), limit, offset);
        }};
    return r;
}

QString ItemMovementSheet::_localizedTransactionType(const QString &kind)
{
    // A kind missing from the table reads as a purchase, through lookOf().
    const KindLook &look = lookOf(kind);
    return tx(look.ar, look.en, look.tr);
}

QList<std::pair<QString, QString>> ItemMovementSheet::_kindLabels()
{
    // The leading entry pairs "all" with an empty kind, which stands for no filter. buildHeader()
    // relies on it being first.
    QList<std::pair<QString, QString>> labels{{QString(), tx(u"الكل", u"all", u"tümü")}};
    for (const KindLook &look : kindLooks())
        labels.append({look.kind, tx(look.ar, look.en, look.tr)});
    return labels;
}

bool ItemMovementSheet::_isIncoming(const QString &kind)
{
    for (const KindLook &look : kindLooks())
        if (look.kind == kind)
            return look.incoming;
    // A kind outside the table counts as outgoing: it gets the minus sign and is added to the
    // day's outgoing total.
    return false;
}

bool ItemMovementSheet::_isSameDay(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    // Two rows without a date belong to the same group; a dated and an undated row do not. This
    // also keeps the dereferences below from touching an empty optional.
    if (!a || !b)
        return !a && !b;
    return a->date() == b->date();
}

QString ItemMovementSheet::_dayLabel(const std::optional<QDateTime> &date, const QDate &today)
{
    if (!date)
        return QStringLiteral("-");
    // Whole days between the two local midnights; a day of a clock change is still one day.
    const qint64 days = date->date().daysTo(today);
    // With today the 15th, the 15th gives 0 and the 14th gives 1. A date in the future gives a
    // negative count and falls through to the plain date, as older days do.
    if (days == 0)
        return tx(u"اليوم", u"Today", u"Bugün");
    if (days == 1)
        return tx(u"أمس", u"Yesterday", u"Dün");
    return date->toString(QStringLiteral("dd/MM/yyyy"));
}

QString ItemMovementSheet::_cleanValue(const QString &value)
{
    // A lone "-" is treated as a placeholder for no value, so " - " becomes empty while "A-12" is
    // kept as it is.
    const QString trimmed = value.trimmed();
    return trimmed == QStringLiteral("-") ? QString() : trimmed;
}

QString ItemMovementSheet::_documentNumber(const QString &invoiceNumber, const QString &runningNumber)
{
    // A sale's or a return's document is its order: quoted by its running number as on every other
    // screen (its id's short form while it has none); another document by the number it carries.
    return DisplayNumber::ofRecord(runningNumber, _cleanValue(invoiceNumber));
}

QString ItemMovementSheet::_shortDocument(const QString &invoiceNumber, const QString &runningNumber)
{
    const QString document = _documentNumber(invoiceNumber, runningNumber);
    // Without a document the result stays empty, so buildRow() can leave the label out instead of
    // showing a bare "#".
    if (document.isEmpty())
        return {};
    return QStringLiteral("#") + document;
}

// Sales and sales returns show their amounts to everyone. The other kinds would reveal what the
// goods cost, so they depend on the user's right to see cost prices.
bool ItemMovementSheet::_showsMoney(const QString &kind)
{
    if (kind == ItemMovementKinds::sales || kind == ItemMovementKinds::salesReturn)
        return true;
    // With no registry or no AuthService the right cannot be checked, and the amounts stay hidden.
    // The registration is tested before get() is called.
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return false;
    return Registry::instance().get<AuthService>().canViewCostPrices();
}

QString ItemMovementSheet::_signedQuantity(const ItemMovementTransactionDetailModel &row)
{
    // The sign comes from the kind alone and not from the number: a quantity of 3 reads +3 for a
    // purchase and −3 for a sale.
    return (_isIncoming(row.transactionKind) ? QStringLiteral("+") : kMinus) + formatQty(row.quantity);
}

// ---- the sheet ----------------------------------------------------------------------------------

ItemMovementSheet::ItemMovementSheet(QString organizationId, QString productId, QString productName, bool inSheet, QWidget *parent)
    : QWidget(parent), organizationId_(std::move(organizationId)), productId_(std::move(productId)),
      productName_(std::move(productName))
{
    setObjectName(QStringLiteral("item_movement_sheet"));
    // The handle bar stands at the top of the sheet in either form.
    column_ = AppSheet::panelColumn(this, true);
    Q_UNUSED(inSheet);
    loading_ = new QWidget(this);
    loading_->setObjectName(QStringLiteral("item_movement_loading"));
    auto *l = new QVBoxLayout(loading_);
    l->addWidget(new CustomLoadingWidget(32, QColor(), loading_), 0, Qt::AlignCenter);
    column_->addWidget(loading_, 1);
    // Has to come last: the task starts running at once, and when the read is ready immediately
    // buildList() runs before the constructor returns. It needs column_ and loading_ in place by
    // then.
    _loadDetail();
}

ItemMovementSheet::~ItemMovementSheet()
{
    // The ledger kept for this sheet's pages goes with it.
    _ItemMovementReportService::forgetLedger();
}

QCoro::Task<void> ItemMovementSheet::_loadDetail()
{
    // Watches the sheet across the wait, since closing it deletes the object this coroutine
    // belongs to. No member may be touched after the wait until the guard is tested.
    QPointer<ItemMovementSheet> self(this);
    std::optional<CurrentItemReportModel> detail;
    try {
        // A copy, so the function objects stay alive through the wait even if reads() is assigned
        // anew meanwhile.
        const Reads read = reads();
        QCoro::Task<std::optional<CurrentItemReportModel>> reading = read.detail(productId_, organizationId_);
        detail = co_await std::move(reading);
    } catch (const std::exception &e) {
        // A failed read is reported and then handled like a product that was not found: the list
        // is still built, under a simpler header.
        AppErrors::report(e, QStringLiteral("ItemMovementSheet._loadDetail"));
    }
    // A sheet closed before the answer changes nothing.
    if (!self)
        co_return;
    // Set before buildList(), because buildHeader() chooses its form from detail_.
    detail_ = std::move(detail);
    detailLoading_ = false;
    buildList();
}

void ItemMovementSheet::buildList()
{
    // Clearing the pointer after deleteLater() keeps it from being used while the deletion is
    // still pending.
    if (loading_) {
        loading_->deleteLater();
        loading_ = nullptr;
    }
    controller_ = new InfinitePaginatedListController(this);
    InfinitePaginatedListView::Args args;
    args.controller = controller_;
    args.pageSize = kPageSize;
    args.loadAheadDistance = 200;
    args.padding = QMargins(16, 0, 16, 16);
    // Thousands of rows may be loaded: a row that expands lays out its page alone.
    args.pageBlocks = true;
    // Built once with the list. A change of kind resets the rows through the controller and does
    // not come back here.
    args.header = buildHeader();
    auto *empty = new QFrame;
    empty->setObjectName(QStringLiteral("item_movement_empty"));
    empty->setFrameShape(QFrame::StyledPanel);
    // The selector names the frame, because QLabel is a QFrame too and a general rule would draw
    // the border around the text as well.
    empty->setStyleSheet(QStringLiteral("QFrame#item_movement_empty { border: 1px solid %1; border-radius: 12px; }")
                             .arg(ColorsManager::grayLight300().name()));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(16, 32, 16, 32);
    emptyColumn->addWidget(text(tx(u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı"),
                                TextStyle{ColorsManager::grayLight500(), 14, 500}, QStringLiteral("item_movement_empty_text"),
                                empty),
                           0, Qt::AlignCenter);
    args.emptyView = empty;
    // The page read is asked with the kind of the moment; a page of an older kind is dropped by the
    // list's generation.
    args.fetchPage = [this](int offset, int limit) { return fetchRows(reads(), productId_, organizationId_, kind_, limit, offset); };
    // Called with the row's index, from which buildRow() finds the previous row's date to decide
    // on a day heading.
    args.itemBuilder = [this](const QVariant &item, int index) { return buildRow(item, index); };
    list_ = new InfinitePaginatedListView(std::move(args), this);
    list_->setObjectName(QStringLiteral("item_movement_list"));
    // Each settled page may complete a day that ended at the edge of the previous one, so the
    // waiting headings are looked at again.
    connect(list_, &InfinitePaginatedListView::pageSettled, this, [this] { refreshDayHeaders(); });
    column_->addWidget(list_, 1);
    // A first page that came at once settled before the connection.
    refreshDayHeaders();
}

QWidget *ItemMovementSheet::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("item_movement_header"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(12);
    // With the detail there is a full card. Without it the name given by the opener is shown, and
    // with a blank name the header starts at the filter.
    if (detail_) {
        column->addWidget(buildItemDetailSection(*detail_));
    } else if (!productName_.trimmed().isEmpty()) {
        column->addWidget(text(productName_.trimmed(), TextStyle{ColorsManager::blackText(), 16, 700},
                               QStringLiteral("item_movement_product"), header));
    }
    auto *filter = new QHBoxLayout;
    filter->addWidget(text(tx(u"نوع العملية", u"Transaction Type", u"İşlem Türü"), TextStyle{ColorsManager::blackText(), 14, 700},
                           QStringLiteral("item_movement_kind_title"), header));
    filter->addStretch(1);
    QStringList labels;
    // The dropdown works with the label texts alone; _onKindLabelSelected() finds the kind again
    // from the chosen text. The labels therefore have to differ from each other in each language.
    for (const auto &[kind, label] : _kindLabels())
        labels << label;
    CustomOneSelectDropdown::Options options;
    options.maxWidth = 180;
    // The preselected text has to match one of the labels, so both come from the same table and
    // the same language.
    const QString selected = kind_.isEmpty() ? labels.first() : _localizedTransactionType(kind_);
    auto *dropdown = new CustomOneSelectDropdown([this](const QString &label) { _onKindLabelSelected(label); }, labels, selected,
                                                 options, header);
    dropdown->setObjectName(QStringLiteral("item_movement_kind_filter"));
    filter->addWidget(dropdown);
    column->addLayout(filter);
    return header;
}

QWidget *ItemMovementSheet::buildItemDetailSection(const CurrentItemReportModel &detail)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("item_movement_detail_card"));
    // The selector with the object name keeps the gradient on the card; the labels inside are
    // QFrames too and would otherwise each draw their own.
    card->setStyleSheet(QStringLiteral("QFrame#item_movement_detail_card { border-radius: 16px; "
                                       "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #0277BF, stop:1 #537FF1); }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    const QColor white = QColor::fromRgba(0xFFFFFFFF);
    auto *top = new QHBoxLayout;
    auto *name = text(detail.name, TextStyle{white, 16, 700}, QStringLiteral("item_movement_product"), card);
    name->setWordWrap(true);
    // Limits the name to two lines plus 2 spare pixels: a line spacing of 20 allows 42 pixels. A
    // longer name is cut there.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    top->addWidget(name, 1);
    auto *pill = text(tx(u"الكمية", u"Quantity", u"Miktar") + QStringLiteral(": ") + formatQty(detail.quantity),
                      TextStyle{white, 13, 700}, QStringLiteral("item_movement_quantity_pill"), card);
    pill->setStyleSheet(QStringLiteral("QLabel { background: rgba(255, 255, 255, 46); border-radius: 12px; padding: 4px 10px; }"));
    top->addWidget(pill, 0, Qt::AlignTop);
    column->addLayout(top);

    // Category, dosage form, manufacturer, active ingredients: those with a value other than "-".
    const auto localized = [](const std::optional<QString> &value) -> QString {
        // The stored text is parsed first and trimmed afterwards, because the "-" placeholder may
        // be the value of one language.
        if (!value)
            return {};
        const QString t = LocalizationHelper::parseLocalized(*value).trimmed();
        return t == QStringLiteral("-") ? QString() : t;
    };
    // Unlike the other three values, the ingredients are used as stored, without the localized
    // parsing, but follow the same "-" rule.
    QString ingredients = detail.activeIngredientName ? detail.activeIngredientName->trimmed() : QString();
    if (ingredients == QStringLiteral("-"))
        ingredients.clear();
    const QList<std::pair<QString, QString>> chips{{QStringLiteral("price-tag"), localized(detail.categoryName)},
                                                   {QStringLiteral("liquid-medication"), localized(detail.dosageForm)},
                                                   {QStringLiteral("business"), localized(detail.manufacturerCompany)},
                                                   {QStringLiteral("science"), ingredients}};
    auto *chipRow = new QWidget(card);
    auto *wrap = new WrapLayout(chipRow, 6, 6);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const auto &[icon, value] : chips) {
        if (value.isEmpty())
            continue;
        auto *chip = new QWidget(chipRow);
        chip->setObjectName(QStringLiteral("item_movement_detail_chip"));
        auto *l = new QHBoxLayout(chip);
        l->setContentsMargins(8, 4, 8, 4);
        l->setSpacing(4);
        l->addWidget(ImageHelper::appSvgLabel(icon, white, 14, chip));
        // One line, cut with an ellipsis at 200 pixels.
        QString line = value;
        // Line breaks become spaces before the text is measured, as the chip has room for a single
        // line.
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        auto *label = text(QString(), TextStyle{white, 12, 500}, QStringLiteral("item_movement_detail_chip_text"), chip);
        // Measured with the label's own font, which is why the label is created empty and styled
        // first. The tooltip keeps the uncut value.
        label->setText(label->fontMetrics().elidedText(line, Qt::ElideRight, 200));
        label->setToolTip(value);
        l->addWidget(label);
        chip->setStyleSheet(QStringLiteral("QWidget#item_movement_detail_chip { background: rgba(255, 255, 255, 38); border-radius: 10px; }"));
        // Has the plain QWidget draw the background from its style sheet.
        chip->setAttribute(Qt::WA_StyledBackground);
        wrap->addWidget(chip);
    }
    column->addWidget(chipRow);
    return card;
}

// Adds up the run of loaded rows that share the day of row i, which is meant to be the first row
// of that day. An index outside the loaded rows, or no list yet, gives the totals as constructed.
ItemMovementSheet::_DayGroupTotals ItemMovementSheet::_dayGroup(int i) const
{
    _DayGroupTotals totals;
    if (!list_ || i < 0 || i >= list_->items().size())
        return totals;
    const QVariantList &items = list_->items();
    // The cast reads the model inside the QVariant without copying it; it holds because
    // fetchRows() stores exactly this type.
    const std::optional<QDateTime> day = static_cast<const ItemMovementTransactionDetailModel *>(items.at(i).constData())->transactionDate;
    int j = i;
    for (; j < items.size(); ++j) {
        const auto *row = static_cast<const ItemMovementTransactionDetailModel *>(items.at(j).constData());
        // Rows of one day have to be adjacent, since the count stops at the first row of another
        // day.
        if (!_isSameDay(row->transactionDate, day))
            break;
        (_isIncoming(row->transactionKind) ? totals.incoming : totals.outgoing) += row->quantity;
    }
    // The day is complete when a row of another day follows or nothing more can be loaded. With
    // four rows of one day loaded and more to come, j is 4, equal to the size, and the day stays
    // open; a fifth row of the next day stops j at 4 of 5 and closes it.
    totals.complete = j < items.size() || !list_->hasMore();
    return totals;
}

// Returns the heading without totals and notes it in openDays_ under the index of the day's first
// row, the index _dayGroup() later counts from.
QWidget *ItemMovementSheet::buildDayHeader(int index, const std::optional<QDateTime> &date)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("item_movement_day"));
    auto *row = new QHBoxLayout(header);
    // The first heading sits directly below the list's header; later ones get 10 pixels to set
    // them off from the day above.
    row->setContentsMargins(0, index == 0 ? 0 : 10, 0, 8);
    row->setSpacing(8);
    row->addWidget(text(_dayLabel(date), TextStyle{ColorsManager::blackText(), 13, 700}, QStringLiteral("item_movement_day_label"),
                        header));
    row->addWidget(thinLine(header), 1);
    // The totals come once the page is in (refreshDayHeaders): the day may go on below this row.
    openDays_.insert(index, header);
    return header;
}

void ItemMovementSheet::refreshDayHeaders()
{
    // A day that ran past the loaded rows gains its chips once its last row is in.
    for (auto it = openDays_.begin(); it != openDays_.end();) {
        // A heading that no longer exists is forgotten without counting its day.
        if (!it.value()) {
            it = openDays_.erase(it);
            continue;
        }
        const _DayGroupTotals totals = _dayGroup(it.key());
        // Stays in the map and is tried again when the next page settles.
        if (!totals.complete) {
            ++it;
            continue;
        }
        // Relies on buildDayHeader() giving the heading a QHBoxLayout. The chips are appended
        // after the line, at the end of the row, and the layout makes the heading their parent.
        auto *row = static_cast<QHBoxLayout *>(it.value()->layout());
        // A direction without movement gets no chip, so a day with nothing but sales shows the red
        // one alone.
        if (totals.incoming > 0)
            row->addWidget(netChip(QStringLiteral("+") + formatQty(totals.incoming), kGreen, QStringLiteral("item_movement_day_in")));
        if (totals.outgoing > 0)
            row->addWidget(netChip(kMinus + formatQty(totals.outgoing), kRed, QStringLiteral("item_movement_day_out")));
        // Removing the entry is what keeps the chips from being added a second time on the next
        // call; erase() returns the next entry, so the loop goes on without ++.
        it = openDays_.erase(it);
    }
}

// Makes the widget for one row: the day heading where a new day begins, and below it the tile with
// its summary line and details that open on tap.
QWidget *ItemMovementSheet::buildRow(const QVariant &item, int index)
{
    // Points into the list's own item and is used during this call; what is needed later is
    // copied.
    const auto *m = static_cast<const ItemMovementTransactionDetailModel *>(item.constData());
    // Index 0 means the list is being filled from the start, after a reset for example. Headings
    // and dates of the previous rows no longer fit the new indexes.
    if (index == 0) {
        openDays_.clear();
        builtDates_.clear();
    }
    auto *entry = new QWidget;
    auto *column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(0);
    // A heading is due on the first row, on a row whose predecessor has no noted date, and where
    // the date differs from the row before. The size test comes before at(index - 1), which would
    // otherwise read past the end.
    if (index == 0 || index > builtDates_.size() || !_isSameDay(m->transactionDate, builtDates_.at(index - 1)))
        column->addWidget(buildDayHeader(index, m->transactionDate));
    // Cuts off dates noted at this index or later, so that the append puts this row's date at
    // exactly position index. With three dates noted, building row 1 again leaves two: row 0 and
    // the new row 1.
    builtDates_.resize(index);
    builtDates_.append(m->transactionDate);

    const KindLook &look = lookOf(m->transactionKind);
    const bool dark = isDarkMode();
    const QColor accent = QColor::fromRgba(look.accent);
    // Asked per kind, so sales can show an amount in the same list where purchases show none.
    const bool money = _showsMoney(m->transactionKind);
    auto *tile = new BorderedTile(entry);
    tile->setObjectName(QStringLiteral("item_movement_row"));
    tile->setProperty("transactionId", m->transactionId);
    tile->setCursor(Qt::PointingHandCursor);
    auto *tileColumn = new QVBoxLayout(tile);
    tileColumn->setContentsMargins(10, 8, 10, 8);
    tileColumn->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    auto *badge = new KindBadge(QColor::fromRgba(dark ? look.badgeDark : look.badgeLight), tile);
    badge->setFixedSize(30, 30);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(ImageHelper::appSvgImage(look.icon, accent, 18, 18));
    line->addWidget(badge, 0, Qt::AlignTop);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    first->addWidget(text(tx(look.ar, look.en, look.tr), TextStyle{ColorsManager::blackText(), 13, 700},
                          QStringLiteral("item_movement_kind"), tile));
    const QString document = _shortDocument(m->invoiceNumber, m->invoiceNo);
    if (!document.isEmpty())
        first->addWidget(text(document, TextStyle{ColorsManager::grayLight500(), 11, 400}, QStringLiteral("item_movement_document"), tile));
    first->addStretch(1);
    middle->addLayout(first);
    QStringList parts;
    // Customer, employee and time are joined with dots. Missing parts are left out first, so no
    // separator stands next to a gap.
    for (const QString &part : {_cleanValue(m->customerName), _cleanValue(m->employeeName),
                                m->transactionDate ? m->transactionDate->toString(QStringLiteral("HH:mm")) : QString()})
        if (!part.isEmpty())
            parts << part;
    if (!parts.isEmpty())
        middle->addWidget(text(parts.join(QStringLiteral(" · ")), TextStyle{ColorsManager::grayLight500(), 11, 400},
                               QStringLiteral("item_movement_caption"), tile));
    line->addLayout(middle, 1);

    auto *end = new QVBoxLayout;
    end->setSpacing(2);
    auto *qty = text(_signedQuantity(*m), TextStyle{accent, 14, 700}, QStringLiteral("item_movement_qty"), tile);
    // Keeps the sign in front of the digits in a right-to-left interface; the alignment is set
    // separately for that reason.
    qty->setLayoutDirection(Qt::LeftToRight);
    qty->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    qty->setMaximumWidth(104);
    end->addWidget(qty, 0, Qt::AlignRight);
    if (money) {
        auto *amount = text(CurrencyHelper::formatAmount(m->totalAmount), TextStyle{ColorsManager::grayLight500(), 11, 400},
                            QStringLiteral("item_movement_amount"), tile);
        amount->setMaximumWidth(104);
        end->addWidget(amount, 0, Qt::AlignRight);
    }
    line->addLayout(end);
    // A row built again, after a change of filter for example, opens as the user left it.
    const bool expanded = expanded_.contains(m->transactionId);
    auto *chevron = ImageHelper::appSvgLabel(expanded ? QStringLiteral("ntf_chevron_up") : QStringLiteral("ntf_chevron_down"),
                                             ColorsManager::grayLight500(), 18, tile);
    chevron->setObjectName(QStringLiteral("item_movement_chevron"));
    chevron->setProperty("expanded", expanded);
    line->addWidget(chevron, 0, Qt::AlignVCenter);
    tileColumn->addLayout(line);

    // The details, built when first shown.
    const ItemMovementTransactionDetailModel row = *m;
    // Captures its own copy of the row, because the closure runs on a later tap when m may no
    // longer be valid. The raw tile and layout pointers hold because the closure is kept in the
    // tile's own onTap and goes with it.
    const auto details = [row, tile, tileColumn]() {
        auto *box = new QWidget(tile);
        box->setObjectName(QStringLiteral("item_movement_details"));
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(4);
        l->addWidget(thinLine(box));
        const auto detailRow = [box, l](const QString &label, const QString &value) {
            auto *r = new QHBoxLayout;
            auto *name = text(label, TextStyle{ColorsManager::grayLight500(), 12, 400}, QStringLiteral("item_movement_detail_label"), box);
            auto *shown = text(dash(value), TextStyle{ColorsManager::blackText(), 12, 700}, QStringLiteral("item_movement_detail_value"), box);
            shown->setProperty("label", label);
            shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Lets the user mark and copy values such as the invoice number.
            shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
            r->addWidget(name);
            r->addStretch(1);
            r->addWidget(shown);
            l->addLayout(r);
        };
        detailRow(tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası"), _documentNumber(row.invoiceNumber, row.invoiceNo));
        detailRow(tx(u"تاريخ العملية", u"Transaction Date", u"İşlem Tarihi"),
                  row.transactionDate ? row.transactionDate->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString());
        detailRow(tx(u"الكمية", u"Quantity", u"Miktar"), formatQty(row.quantity));
        if (row.bonusQuantity > 0)
            detailRow(tx(u"البونص", u"Bonus", u"Bonus"), formatQty(row.bonusQuantity));
        // The same rule as for the amount in the summary line, so the details do not reveal prices
        // the line leaves out.
        if (ItemMovementSheet::_showsMoney(row.transactionKind)) {
            detailRow(tx(u"سعر الوحدة", u"Unit Price", u"Birim Fiyat"), CurrencyHelper::formatAmount(row.unitPrice));
            detailRow(tx(u"المجموع", u"Total", u"Toplam"), CurrencyHelper::formatAmount(row.totalAmount));
            detailRow(tx(u"الخصم", u"Discount", u"İndirim"), CurrencyHelper::formatAmount(row.discount));
        }
        // The model keeps the other party in customerName for both directions; for purchases and
        // their returns it is labelled as the supplier.
        const bool supplier = row.transactionKind == ItemMovementKinds::purchase ||
                              row.transactionKind == ItemMovementKinds::purchaseReturn;
        detailRow(supplier ? tx(u"اسم المورد", u"Supplier Name", u"Tedarikçi Adı") : tx(u"اسم الزبون", u"Customer Name", u"Müşteri Adı"),
                  _cleanValue(row.customerName));
        detailRow(tx(u"اسم الموظف", u"Employee Name", u"Çalışan Adı"), _cleanValue(row.employeeName));
        tileColumn->addWidget(box);
        // A child created while its parent is already on screen starts hidden; this shows it right
        // away on a tap.
        box->show();
        return box;
    };
    // Builds the details now for a row that was left open; for a closed row they wait for the
    // first tap.
    if (expanded)
        details();
    QPointer<QLabel> chevronGuard(chevron);
    // Changes expanded_ first and then reads it back, so the tile follows the stored state. A row
    // with an empty id is never stored and therefore stays closed.
    tile->onTap = [this, id = m->transactionId, tile, chevronGuard, details]() {
        _toggleExpanded(id);
        const bool open = expanded_.contains(id);
        // Details built before are shown or hidden, not built again. The search is limited to
        // direct children, where the details closure puts the box.
        if (QWidget *box = tile->findChild<QWidget *>(QStringLiteral("item_movement_details"), Qt::FindDirectChildrenOnly))
            box->setVisible(open);
        else if (open)
            details();
        if (chevronGuard) {
            chevronGuard->setPixmap(ImageHelper::appSvgImage(open ? QStringLiteral("ntf_chevron_up") : QStringLiteral("ntf_chevron_down"),
                                                             ColorsManager::grayLight500(), 18, 18));
            chevronGuard->setProperty("expanded", open);
        }
    };
    column->addWidget(tile);
    return entry;
}

void ItemMovementSheet::_onKindSelected(const QString &kind)
{
    // Choosing the current kind again keeps the loaded rows and the scroll position.
    if (kind == kind_)
        return;
    // Set before the reset, because the pages requested after it read kind_ at the moment of the
    // request.
    kind_ = kind;
    // The waiting headings are keyed by row index, and those indexes will soon belong to the rows
    // of another kind.
    openDays_.clear();
    if (controller_)
        controller_->reset();
}

void ItemMovementSheet::_onKindLabelSelected(const QString &label)
{
    for (const auto &[kind, text] : _kindLabels())
        if (text == label) {
            _onKindSelected(kind);
            return;
        }
    // A text that matches no label, for instance after the language changed, falls back to all
    // kinds.
    _onKindSelected(QString());
}

void ItemMovementSheet::_toggleExpanded(const QString &transactionId)
{
    // Rows without an id would all share the empty key, and opening one would mark the others as
    // open too.
    if (transactionId.isEmpty())
        return;
    // remove() returns false when the id was not in the set, which is the case where it has to be
    // added.
    if (!expanded_.remove(transactionId))
        expanded_.insert(transactionId);
}

QCoro::Task<void> ItemMovementSheet::show(QWidget *context, QString organizationId, QString productId, QString productName)
{
    AppSheet::Options options;
    options.backgroundColor = isDarkMode() ? ColorsManager::blackLight900() : ColorsManager::white();
    options.maxWidth = 700;
    options.maxHeight = 700;
    options.cornerRadius = 28;
    options.draggable = DraggableSheetSizes{0.9, 0.5, 0.9};
    // Captures copies of the three texts, since the builder may run after the call that opened the
    // sheet has moved on. Being a local of the coroutine, it lives until the sheet is closed.
    const AppSheet::SheetBuilder builder = [organizationId, productId, productName](bool inSheet) -> QWidget * {
        return new ItemMovementSheet(organizationId, productId, productName, inSheet);
    };
    co_await AppSheet::show(context, builder, std::move(options));
}
