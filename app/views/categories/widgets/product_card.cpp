/*
 * Draws two pieces of the catalogue screen, the row for one product and the inventory overview
 * panel, and supplies the status wording and style sheet they go with. Both widgets build their
 * whole content in the constructor from an Args value, so changed data needs a new widget. Looks
 * are split: ProductCard sets object names and the dynamic properties "pill" and "tile", and the
 * rules that match them come from styleSheet(), which has to be set on the widget holding the
 * cards. Actions arrive as std::function values, and an empty one leaves its control inert or
 * absent. Colours are picked for light or dark mode when the code runs.
 */
#include "views/categories/widgets/product_card.h"

#include "core/widgets/calendar_arrow.h"

#include "views/categories/widgets/catalogue_style.h"

#include "core/helper/currency_helper.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/retranslate_in_place.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/utils/clock.h"
#include "core/utils/compact_number.h"
#include "core/utils/display_cost.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_tappable.h"
#include "views/storages/widgets/product_stock_breakdown_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Written as 0xAARRGGBB with full alpha. QColor::fromRgba reads the alpha byte, so a value without
// the leading FF would come out transparent.
constexpr quint32 kRed = 0xFFF75555;
constexpr quint32 kOrange = 0xFFF97316;
constexpr quint32 kPrimary = 0xFF0277BF;

// A text whose Turkish interface shows the Arabic text.
// A detail chip: icon and text in the tone's colour.
QWidget *metaChip(const QString &objectName, const QString &glyph, const QString &text, QColor color, QWidget *parent)
{
    auto *chip = new QWidget(parent);
    // The chip carries the given name and its value label the same name plus "_text", so
    // product_card_cost holds product_card_cost_text.
    chip->setObjectName(objectName);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->addWidget(catalogLabel(glyph, 13, QFont::Normal, color, chip));
    QLabel *value = catalogLabel(text, 12, QFont::Bold, color, chip);
    value->setObjectName(objectName + QStringLiteral("_text"));
    row->addWidget(value);
    return chip;
}

// Asks for the mode at each call and keeps nothing, so a label built earlier holds the tone that
// applied at that time.
QColor neutralTone() { return QColor::fromRgba(isDarkMode() ? 0xFFE6E9EF : 0xFF212121); }
QColor mutedTone() { return QColor::fromRgba(isDarkMode() ? 0xFFA2A9B4 : 0xFF757575); }

} // namespace

// Compares the raw status value with the known ones in turn; anything else, an empty text
// included, ends at the "Unknown" wording. Only "expired" brings its own Turkish text, the others
// pass Arabic and English. ProductDetailsBottomSheet::statusLook keeps a separate set of words for
// the same values, so a new status has to be added in both.
QString catalogStatusText(const QString &s)
{
    if (s == QLatin1String("expired"))
        return tx(u"منتهي الصلاحية", u"Expired", u"Süresi Geçmiş");
    if (s == QLatin1String("out_of_stock"))
        return catalogArEn(u"نفذ من المخزون", u"Out of Stock");
    if (s == QLatin1String("low_stock"))
        return catalogArEn(u"مخزون منخفض", u"Low Stock");
    if (s == QLatin1String("expiring_soon"))
        return catalogArEn(u"تنتهي قريباً", u"Expiring Soon");
    if (s == QLatin1String("in_stock"))
        return catalogArEn(u"متوفر", u"In Stock");
    return catalogArEn(u"غير معروف", u"Unknown");
}

bool ProductCard::_isNearExpiry(const QDateTime &date)
{
    // Whole days truncated toward zero.
    const qint64 seconds = Clock::now().secsTo(date);
    // Integer division drops the started day: 90 days and 23 hours ahead gives 90 and counts as
    // near, exactly 91 days gives 91 and does not. A past date gives zero or a negative number and
    // so counts as near too.
    return seconds / 86400 < 91;
}

QString ProductCard::_fmtDate(const QDateTime &date)
{
    // Takes the calendar date in the value's own time zone setting. Year, month and day are padded
    // with zeros, so 5 March 2026 reads 2026-03-05. The plain %1 markers, unlike %L1, keep the
    // digits independent of the locale.
    const QDate d = date.date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

std::optional<double> ProductCard::chipCost(const OrganizationProduct &p)
{
    // The order of the list decides the amount. The details sheet ranks the same fields
    // differently in _loadAvgCost, with the averages ahead of the cost price, so its average cost
    // row can differ from this chip.
    return firstPositiveCost({p.costPrice, p.avgCostPrice, p.lastPurchaseCost});
}

// The first colour is the text, the second the background; both the constructor and styleSheet()
// rely on that order. Expired and out of stock are inverted, with the card's own colour as text on
// solid red, so they stand out from the paler pills.
std::pair<QColor, QColor> ProductCard::_statusColors(const QString &s)
{
    const bool dark = isDarkMode();
    const QColor card = QColor::fromRgba(dark ? 0xFF181D25 : 0xFFFFFFFF);
    if (s == QLatin1String("expired") || s == QLatin1String("out_of_stock"))
        return {card, QColor::fromRgba(kRed)};
    if (s == QLatin1String("low_stock") || s == QLatin1String("expiring_soon")) {
        // Orange at 18 percent opacity, an alpha of about 46 out of 255, lets the card show
        // through in either mode.
        QColor bg = QColor::fromRgba(0xFFFF5C00);
        bg.setAlphaF(0.18);
        return {QColor::fromRgba(kOrange), bg};
    }
    if (s == QLatin1String("in_stock"))
        return {QColor::fromRgba(dark ? 0xFF9DD37A : 0xFF49680C), QColor::fromRgba(dark ? 0xFF242C16 : 0xFFFBFFE5)};
    return {QColor::fromRgba(dark ? 0xFFD2D7DF : 0xFF616161), QColor::fromRgba(dark ? 0xFF181D25 : 0xFFFDFDFD)};
}

// Builds the rules as one text from the colours valid at the time of the call, so after a change
// of mode it has to be called and set again. The selectors depend on the object names and property
// values that the constructor and tile() assign; renaming one there silently drops its look.
QString ProductCard::styleSheet()
{
    const QColor primary = QColor::fromRgba(kPrimary);
    // The seven texts go into a single arg call, which fills %1 to %7 in one pass, so their order
    // has to follow the numbers.
    QString css = QStringLiteral("QFrame#product_card { background: %1; border: 1.5px solid %2; border-radius: 14px; }\n"
                                 "QFrame#product_card_image { background: %3; border-radius: 12px; border: none; }\n"
                                 "QToolButton[tile=\"primary\"] { background: %4; color: %5; border: none; border-radius: 8px; }\n"
                                 "QToolButton[tile=\"review\"] { background: %6; color: %7; border: none; border-radius: 8px; }\n")
                      .arg(catalogTint(ColorsManager::white()), catalogTint(ColorsManager::lightGray50()), catalogTint(primary, 0.08),
                           catalogTint(primary, 0.10), catalogTint(primary), catalogTint(QColor::fromRgba(0xFFF4A261), 0.10),
                           catalogTint(QColor::fromRgba(0xFFF4A261)));
    // Writes one rule per status, giving for instance QLabel[pill="low_stock"]. The "unknown"
    // entry serves every status the constructor does not recognise; _statusColors answers it with
    // its grey fallback pair.
    for (const char *status : {"expired", "out_of_stock", "low_stock", "expiring_soon", "in_stock", "unknown"}) {
        const auto [text, background] = _statusColors(QString::fromLatin1(status));
        css += QStringLiteral("QLabel[pill=\"%1\"] { background: %2; color: %3; border-radius: 9px; padding: 3px 8px; }\n")
                   .arg(QString::fromLatin1(status), catalogTint(background), catalogTint(text));
    }
    return css;
}

ProductCard::ProductCard(Args args, QWidget *parent) : QFrame(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("product_card"));
    setCursor(Qt::PointingHandCursor);
    const bool desktop = Responsive::isDesktop(parent ? parent : this);
    // Refers to the member, because the args parameter has already been moved from in the
    // initialiser list.
    const OrganizationProductModel &p = args_.product;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignTop);

    // Picture, or the placeholder box.
    auto *picture = new QFrame(this);
    picture->setObjectName(QStringLiteral("product_card_image"));
    picture->setFixedSize(50, 50);
    const QColor tint = QColor::fromRgba(kPrimary);
    auto *pictureLayout = new QVBoxLayout(picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    // An address made only of spaces counts as no picture and leads to the placeholder.
    const QString image = p.image.value_or(QString()).trimmed();
    if (!image.isEmpty()) {
        pictureLayout->addWidget(ImageHelper::appCacheImage(QUrl(image), Qt::KeepAspectRatioByExpanding, 50, 50, false, picture));
    } else {
        QLabel *box = catalogLabel(QStringLiteral("📦"), 22, QFont::Normal, tint, picture);
        box->setAlignment(Qt::AlignCenter);
        pictureLayout->addWidget(box);
    }
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addSpacing(12);

    // Body: name and the chips.
    auto *body = new QVBoxLayout;
    body->setSpacing(6);
    QLabel *name = catalogLabel(p.name, 15, QFont::Bold, neutralTone(), this);
    name->setObjectName(QStringLiteral("product_card_name"));
    markShowsData(name);
    name->setWordWrap(true);
    // Limits the name to two lines plus 2 pixels of slack: a line spacing of 18 gives 38. The font
    // has to be set before this, since the height comes from its metrics.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    body->addWidget(name);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    const QString status = p.stockStatus();
    QLabel *pill = catalogLabel(catalogStatusText(status), 11, QFont::Bold, _statusColors(status).first, this);
    pill->setObjectName(QStringLiteral("product_card_status"));
    // Two properties with different jobs: "status" keeps the raw value, "pill" is the key the
    // style sheet matches. Qt evaluates property selectors when a widget is polished, so changing
    // "pill" on a label already shown would also need a re-polish.
    pill->setProperty("status", status);
    static const QStringList known{QStringLiteral("expired"), QStringLiteral("out_of_stock"), QStringLiteral("low_stock"),
                                   QStringLiteral("expiring_soon"), QStringLiteral("in_stock")};
    // Folds an unrecognised status into "unknown", as a value without a rule in styleSheet() would
    // leave the pill with no background or padding.
    pill->setProperty("pill", known.contains(status) ? status : QStringLiteral("unknown"));
    chips->addWidget(pill);
    chips->addWidget(metaChip(QStringLiteral("product_card_quantity"), QStringLiteral("▦"), formatQty(p.quantity), neutralTone(), this));
    // The cost chip is left out altogether when chipCost yields nothing, rather than showing a
    // zero amount.
    if (const std::optional<double> cost = chipCost(p))
        chips->addWidget(metaChip(QStringLiteral("product_card_cost"), QStringLiteral("💳"), CurrencyHelper::formatAmount(*cost),
                                  QColor::fromRgba(kPrimary), this));
    // The validity test matters: secsTo returns 0 for an invalid date, which would pass as near
    // expiry, and the text would read 0000-00-00.
    if (p.expireDate && p.expireDate->isValid()) {
        const bool near = _isNearExpiry(*p.expireDate);
        QWidget *chip = metaChip(QStringLiteral("product_card_expiry"), QStringLiteral("📅"), _fmtDate(*p.expireDate),
                                 near ? QColor::fromRgba(kRed) : mutedTone(), this);
        chip->setProperty("tone", near ? QStringLiteral("danger") : QStringLiteral("muted"));
        chips->addWidget(chip);
    }
    // Takes up the spare width, so the chips keep their natural size at the leading edge.
    chips->addStretch();
    body->addLayout(chips);
    row->addLayout(body, 1);
    row->addSpacing(6);

    // Trailing tiles: a row on desktop, a column ending in a chevron otherwise.
    auto *trailingHost = new QWidget(this);
    trailingHost->setObjectName(QStringLiteral("product_card_trailing"));
    // The casts give both branches one type; pointers to the two layout classes do not convert to
    // each other, so the conditional would not compile without them.
    QBoxLayout *trailing = desktop ? static_cast<QBoxLayout *>(new QHBoxLayout(trailingHost))
                                   : static_cast<QBoxLayout *>(new QVBoxLayout(trailingHost));
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(0);
    // The stock sheet is opened by product id, so a product without one gets no such tile even
    // where the breakdown is allowed.
    const bool showBreakdown = args_.stockBreakdownAllowed && !p.id.isEmpty();
    // Depends on the flag alone. If onPendingReview is empty the tile still appears, as a marker
    // whose click does nothing.
    if (args_.awaitingReview) {
        trailing->addWidget(tile(QStringLiteral("product_card_review"), QStringLiteral("⌛"), QColor::fromRgba(0xFFF4A261),
                                 args_.onPendingReview));
        trailing->addSpacing(6);
    }
    if (showBreakdown) {
        // Copies for the click handler, which runs long after the constructor's local names are
        // gone.
        const QString id = p.id, productName = p.name;
        trailing->addWidget(tile(QStringLiteral("product_card_breakdown"), QStringLiteral("☰"), QColor::fromRgba(kPrimary),
                                 [this, id, productName] { ProductStockBreakdownSheet::show(this, id, productName); }));
    }
    // A gap is wanted only between two tiles, so it needs both the breakdown tile and the edit
    // tile.
    if (showBreakdown && args_.onEdit)
        trailing->addSpacing(6);
    if (args_.onEdit)
        trailing->addWidget(tile(QStringLiteral("product_card_edit"), QStringLiteral("✎"), QColor::fromRgba(kPrimary), args_.onEdit));
    // Narrow layouts close the column with a chevron, whose glyph is chosen from the layout
    // direction at the time the card is built.
    if (!desktop) {
        trailing->addSpacing(6);
        QLabel *chevron = catalogLabel(forwardChevron(layoutDirection()), 22, QFont::Normal,
                                mutedTone(), trailingHost);
        chevron->setObjectName(QStringLiteral("product_card_chevron"));
        trailing->addWidget(chevron);
    }
    row->addWidget(trailingHost, 0, Qt::AlignTop);
}

// Makes one square button owned by the card. The look follows from objectName: product_card_review
// becomes the "review" kind and any other name "primary", so a renamed review tile would change
// colour.
QToolButton *ProductCard::tile(const QString &objectName, const QString &glyph, QColor color, std::function<void()> action)
{
    (void)color; // drawn by the list's style sheet, by the tile's kind
    const bool desktop = Responsive::isDesktop(this);
    const int side = desktop ? 26 : 32;
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setProperty("tile", objectName == QLatin1String("product_card_review") ? QStringLiteral("review") : QStringLiteral("primary"));
    button->setText(glyph);
    button->setFixedSize(side, side);
    button->setCursor(Qt::PointingHandCursor);
    QFont f = button->font();
    // The glyph scales with the tile and is cut to whole pixels: 26 gives 14 and 32 gives 17.
    f.setPixelSize(int(side * 0.56));
    button->setFont(f);
    // The lambda holds its own copy of the action and accepts an empty one. The button takes the
    // left press itself, so clicking a tile does not also run the card's onTap.
    connect(button, &QToolButton::clicked, this, [action] {
        if (action)
            action();
    });
    return button;
}

void ProductCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The release has to fall inside the card, so dragging off it before letting go cancels the
    // tap. Other mouse buttons do nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && args_.onTap) {
        // The action may rebuild the list (and delete this card): run it after the event.
        auto action = args_.onTap;
        // Being tied to this, the queued call is dropped if the card is deleted before its turn.
        // The lambda owns a copy of the action, which therefore outlives a card deleted while the
        // action runs.
        QMetaObject::invokeMethod(this, [action] { action(); }, Qt::QueuedConnection);
    }
}

// Reads args only while building and stores none of it; callbacks are copied into the wrappers.
// The two helper lambdas capture args by reference, which holds only because they are not used
// after the constructor.
ProductStatsWidget::ProductStatsWidget(Args args, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("product_stats"));
    setStyleSheet(QStringLiteral("QFrame#product_stats { background: %1; border: 1px solid %2; border-radius: 18px; }")
                      .arg(catalogTint(ColorsManager::white()), catalogTint(ColorsManager::lightGray50())));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    QLabel *title = catalogLabel(catalogArEn(u"نظرة عامة على المخزون", u"Inventory Overview"), 16, QFont::Bold, neutralTone(), this);
    title->setObjectName(QStringLiteral("product_stats_title"));
    column->addWidget(title);

    // A count not known yet reads as a placeholder, never as a figure.
    const auto count = [&args](qint64 n) { return args.countsKnown ? QString::number(n) : QStringLiteral("…"); };
    // Hands the action on only when the counts are known and at least one product matches. With a
    // low-stock count of 0 the card gets an empty function, so it shows no end mark and ignores
    // taps.
    const auto switching = [&args](qint64 n, const std::function<void()> &action) {
        return args.countsKnown && n >= 1 ? action : std::function<void()>();
    };
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    // Total and value get an empty action, since they are plain figures with no filter behind
    // them.
    grid->addWidget(_buildStatCard(QStringLiteral("stat_total"), QColor::fromRgba(kPrimary), QStringLiteral("▦"),
                                   catalogArEn(u"إجمالي المنتجات", u"Total Products"), count(args.totalCount), {}),
                    0, 0);
    grid->addWidget(_buildStatCard(QStringLiteral("stat_value"), QColor::fromRgba(0xFF07BD74), QStringLiteral("💳"),
                                   tx(u"القيمة الإجمالية", u"Total Value", u"Toplam Değer"),
                                   args.countsKnown ? CompactNumber::currency(args.totalValue, CurrencyHelper::symbol()) : QStringLiteral("…"), {}),
                    0, 1);
    grid->addWidget(_buildStatCard(QStringLiteral("stat_low"), QColor::fromRgba(kOrange), QStringLiteral("⚠"),
                                   catalogArEn(u"مخزون منخفض", u"Low Stock"), count(args.lowStockCount),
                                   switching(args.lowStockCount, args.onLowStock), args.lowStockActive),
                    1, 0);
    grid->addWidget(_buildStatCard(QStringLiteral("stat_expiring"), QColor::fromRgba(kOrange), QStringLiteral("⏱"),
                                   catalogArEn(u"تنتهي قريباً", u"Expiring Soon"), count(args.expiringCount),
                                   switching(args.expiringCount, args.onExpiringSoon), args.expiringActive),
                    1, 1);
    column->addLayout(grid);

    // The banner takes no space at all when nothing is out of stock or the counts are still
    // unknown.
    if (args.countsKnown && args.outOfStockCount > 0) {
        const QColor red = QColor::fromRgba(kRed);
        auto *banner = new QFrame(this);
        banner->setObjectName(QStringLiteral("stat_out_of_stock_frame"));
        // Each arg call fills the lowest marker left, so the calls have to stay in numeric order.
        // The selector names this one frame, which keeps the border off the labels inside it.
        banner->setStyleSheet(QStringLiteral("QFrame#stat_out_of_stock_frame { background: %1; border: %2px solid %3; border-radius: 8px; }")
                                  .arg(catalogTint(red, args.outOfStockActive ? 0.22 : 0.10))
                                  .arg(args.outOfStockActive ? 1.6 : 1.0)
                                  .arg(catalogTint(red)));
        auto *row = new QHBoxLayout(banner);
        row->setContentsMargins(10, 8, 10, 8);
        row->addWidget(catalogLabel(QStringLiteral("⛔"), 14, QFont::Normal, red, banner));
        QLabel *text = catalogLabel(QString::number(args.outOfStockCount) + QLatin1Char(' ') +
                                 catalogArEn(u"منتجات نفذت من المخزون", u"products are out of stock"),
                             13, QFont::DemiBold, red, banner);
        text->setObjectName(QStringLiteral("stat_out_of_stock_text"));
        row->addWidget(text, 1);
        QLabel *end = catalogLabel(args.outOfStockActive ? QStringLiteral("✕") : QStringLiteral("›"), 14, QFont::Normal, red, banner);
        end->setObjectName(QStringLiteral("stat_out_of_stock_end"));
        row->addWidget(end);
        // The wrapper takes the plain name and the frame inside it the name ending in "_frame",
        // the one its style rule selects.
        auto *tap = new AppTappable(banner, args.onOutOfStock, {}, this);
        tap->setObjectName(QStringLiteral("stat_out_of_stock"));
        column->addWidget(tap);
    }
}

// Builds a framed box inside a tappable wrapper and returns the wrapper, which bears objectName
// itself; the parts add "_box", "_value", "_end" and "_label". An active card has a stronger fill,
// a 1.6 pixel border instead of 0.8 and a cross in place of the arrow.
QWidget *ProductStatsWidget::_buildStatCard(const QString &objectName, QColor color, const QString &glyph, const QString &labelText,
                                            const QString &value, std::function<void()> onTap, bool active)
{
    auto *box = new QFrame(this);
    box->setObjectName(objectName + QStringLiteral("_box"));
    box->setProperty("active", active);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: %3px solid %4; border-radius: 14px; }")
                           .arg(box->objectName(), catalogTint(color, active ? 0.22 : 0.10))
                           .arg(active ? 1.6 : 0.8)
                           .arg(catalogTint(color, active ? 0.90 : 0.30)));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto *first = new QHBoxLayout;
    first->addWidget(catalogLabel(glyph, 18, QFont::Normal, color, box));
    QLabel *valueLabel = catalogLabel(value, 18, QFont::Bold, color, box);
    valueLabel->setObjectName(objectName + QStringLiteral("_value"));
    first->addWidget(valueLabel);
    first->addStretch();
    // The end mark tells the user that the card can be tapped. The test has to come before onTap
    // is moved into the wrapper below, after which it can no longer be relied on.
    if (onTap) {
        QLabel *end = catalogLabel(active ? QStringLiteral("✕") : QStringLiteral("›"), 16, QFont::Normal, color, box);
        end->setObjectName(objectName + QStringLiteral("_end"));
        first->addWidget(end);
    }
    column->addLayout(first);
    QLabel *caption = catalogLabel(labelText, 11, QFont::Normal, mutedTone(), box);
    caption->setObjectName(objectName + QStringLiteral("_label"));
    column->addWidget(caption);
    // Without an action the wrapper is inert.
    auto *wrapper = new AppTappable(box, std::move(onTap), {}, this);
    wrapper->setObjectName(objectName);
    return wrapper;
}
