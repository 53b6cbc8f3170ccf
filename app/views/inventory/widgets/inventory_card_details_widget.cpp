/*
 * Turns counted product lines into cards that a delegate paints in a list, and into a details
 * sheet for a single line. setLines() on the model stores the lines and display options; card()
 * then has describe() turn a line into a plain view of texts, tones and buttons when it is first
 * asked for, and keeps it. The delegate measures, paints and hit-tests from that same view, so its
 * size, drawing and clicks rest on shared geometry and must change together. Clicks leave the
 * delegate as signals carrying the row.
 */
#include "views/inventory/widgets/inventory_card_details_widget.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/retranslate_in_place.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/styles/theme_manager.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/serial_badge.h"
#include "models/stocktaking/stocktaking_headline.h"
#include "views/storages/widgets/product_stock_breakdown_sheet.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Quantities are doubles, so sums leave tiny remainders: 0.1 + 0.2 - 0.3 is about
// 0.00000000000000006. Anything within this distance of zero counts as no difference.
constexpr double kZero = 0.000001;
// Pixel sizes shared by cardHeight(), buttonRect() and paint(). The height is added up separately
// from the painting, so a part given a new size or gap must change in both.
constexpr int kPad = 12;
constexpr int kHeader = 40;
constexpr int kStats = 44;
constexpr int kChipH = 24;
constexpr int kBanner = 34;
constexpr int kGap = 6;
constexpr int kButton = 34;

QColor primaryColor() { return isDarkMode() ? ThemeManager::getDarkThemeData().primary : ThemeManager::getThemeData().primary; }

// These texts are labels and also the keys matched against the visible columns, so each is written
// once here and reused wherever the column is named.
QString costText() { return tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı"); }
QString expiryText() { return tx(u"تاريخ الانتهاء", u"Expiry Date", u"Son Kullanma Tarihi"); }
QString employeeText() { return tx(u"الموظف", u"Employee", u"Çalışan"); }
QString boxesText() { return tx(u"عدد العلب", u"Number of Boxes", u"Kutu Sayısı"); }
QString stripsText() { return tx(u"عدد الأشرطة", u"Number of Strips", u"Şerit Sayısı"); }
QString pillsText() { return tx(u"عدد الحبوب", u"Number of Pills", u"Hap Sayısı"); }
QString systemText() { return tx(u"كمية النظام", u"System quantity", u"Sistem Miktarı"); }
QString actualText() { return tx(u"الإجمالي الفعلي", u"Actual total", u"Gerçek Toplam"); }
QString differenceText() { return tx(u"الفرق", u"Difference", u"Fark"); }
QString closeText() { return tx(u"إغلاق", u"Close", u"Close"); }

QString tooltipOf(InventoryCardView::Button b)
{
    switch (b) {
    case InventoryCardView::storage: return tx(u"المخزن", u"Storage", u"Storage");
    case InventoryCardView::edit: return tx(u"تعديل صنف", u"Edit Item", u"Ürünü Düzenle");
    case InventoryCardView::remove: return tx(u"حذف", u"Delete", u"Sil");
    case InventoryCardView::amend: return tx(u"تعديل الجرد", u"Amend count", u"Sayımı düzelt");
    }
    // Reached just for a value outside the enum; the switch names its buttons without a default.
    return {};
}

QColor buttonColor(InventoryCardView::Button b)
{
    switch (b) {
    case InventoryCardView::storage:
    case InventoryCardView::edit: return argb(0xFF0277BF);
    case InventoryCardView::remove: return argb(0xFFF75555);
    case InventoryCardView::amend: return argb(0xFFF4A261);
    }
    return {};
}

QString glyphOf(InventoryCardView::Button b)
{
    switch (b) {
    case InventoryCardView::storage: return QStringLiteral("≡");
    case InventoryCardView::edit: return QStringLiteral("✎");
    case InventoryCardView::remove: return QStringLiteral("🗑");
    case InventoryCardView::amend: return QStringLiteral("☑");
    }
    return {};
}

// Works on a copy, so the font of the widget or the option stays as it was.
QFont sized(const QFont &base, int px, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The chips laid out in rows within the width, left to right.
QList<QRect> chipRects(const InventoryCardView &view, int width, const QFont &font)
{
    // The rectangles start at 0,0 and know nothing of the card's position; paint() moves them into
    // place and mirrors them, while cardHeight() needs just the bottom of the last.
    QList<QRect> rects;
    const QFontMetrics fm(sized(font, 12));
    int x = 0, y = 0;
    for (const InventoryCardView::Chip &chip : view.chips) {
        // 20 is the padding of 10 on both sides. A chip wider than the row is narrowed to it, and
        // paint() elides its text.
        const int w = std::min(width, fm.horizontalAdvance(chip.text) + 20);
        // The test on x keeps a chip that starts a row from wrapping again. With a width of 300
        // and chips of 120, 100 and 90, the second starts at 126 and ends at 226; the third would
        // end at 232 + 90 = 322, so it moves to x 0, y 30.
        if (x > 0 && x + w > width) {
            x = 0;
            y += kChipH + kGap;
        }
        rects << QRect(x, y, w, kChipH);
        x += w + kGap;
    }
    return rects;
}

} // namespace

QColor statToneColor(_StatTone tone)
{
    switch (tone) {
    case _StatTone::muted: return themed(0xFFA2A9B4, 0xFF757575);
    case _StatTone::neutral: return themed(0xFFE6E9EF, 0xFF212121);
    case _StatTone::danger: return argb(0xFFF75555);
    case _StatTone::success: return themed(0xFF9DD37A, 0xFF49680C);
    }
    return {};
}

QColor metaToneColor(_MetaTone tone)
{
    switch (tone) {
    case _MetaTone::primary: return primaryColor();
    case _MetaTone::muted: return themed(0xFFA2A9B4, 0xFF757575);
    case _MetaTone::danger: return argb(0xFFF75555);
    }
    return {};
}

// The sign of the quantity gives the tone: a shortage is danger, a surplus success, and what lies
// within kZero is muted.
_StatTone InventoryCardDetailsWidget::differenceTone(double difference)
{
    if (difference < -kZero)
        return _StatTone::danger;
    if (difference > kZero)
        return _StatTone::success;
    return _StatTone::muted;
}

bool InventoryCardDetailsWidget::_isVisible(const QStringList &visibleColumns, const QString &label)
{
    // An empty list hides nothing. Otherwise the label must match exactly, in the language the
    // list was written in.
    return visibleColumns.isEmpty() || visibleColumns.contains(label);
}

double InventoryCardDetailsWidget::_costAmount(const StocktakingProductModel &line, bool openingCount)
{
    return StocktakingHeadline::lineAmount(line, openingCount);
}

QString InventoryCardDetailsWidget::_costLabel(bool openingCount) { return StocktakingHeadline::label(openingCount); }

QString InventoryCardDetailsWidget::quantityText(double value)
{
    // Infinity and NaN cannot be turned into an integer below, so they are shown as zero.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double rounded = std::round(value * 100.0) / 100.0;
    const bool negative = rounded < 0;
    // Works in whole hundredths from here. Rounding again matters, because 0.29 * 100 comes to
    // just under 29 and plain truncation would give 28.
    const qint64 cents = qint64(std::llround(std::fabs(rounded) * 100.0));
    QString whole = QString::number(cents / 100);
    // Inserts separators from the right so that earlier positions stay valid: 1234567 becomes
    // 1234,567 at i = 4 and then 1,234,567 at i = 1.
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    QString text = whole;
    const int frac = int(cents % 100);
    if (frac != 0) {
        // Padded to two digits before a trailing zero is dropped: 5 hundredths give .05, and 50
        // give .5.
        QString f = QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
        if (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        text += QLatin1Char('.') + f;
    }
    // The sign was taken off before the digits were grouped and comes back here, unless the value
    // rounded to nothing; -0.004 is shown as 0.
    return negative && cents != 0 ? QLatin1Char('-') + text : text;
}

QString InventoryCardDetailsWidget::dateText(const QDate &date)
{
    // Day, month and the last two digits of the year: 5 March 2031 gives 05/03/31.
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

qint64 InventoryCardDetailsWidget::daysUntil(const QDate &expiry, const QDateTime &now)
{
    // Counts to the midnight at which the expiry day begins. At 15:00 the day before, 9 hours
    // remain and the result is 0; at 15:00 on the day itself it is -15 hours, which also gives 0.
    const qint64 ms = now.msecsTo(QDateTime(expiry, QTime(0, 0)));
    return ms / (24LL * 3600 * 1000); // C++ division truncates towards zero
}

// Depends on its arguments, the active language and the formatting helpers, and touches no widget.
// The time is passed in, so a given moment gives the same expiry tone.
InventoryCardView InventoryCardDetailsWidget::describe(const StocktakingProductModel &line, int position,
                                                       const QStringList &visibleColumns, bool storageButton,
                                                       bool openingCount, Actions actions, const QDateTime &now)
{
    InventoryCardView view;
    // Positions count from zero, serial numbers from one.
    view.serial = position + 1;
    view.name = line.productName && !line.productName->isEmpty() ? *line.productName : QStringLiteral("-");
    // The storage button needs a product id as well as the caller's wish. The order of these tests
    // is the order of the buttons on the card.
    if (storageButton && line.organizationProductId && !line.organizationProductId->isEmpty())
        view.buttons << InventoryCardView::storage;
    if (actions.edit)
        view.buttons << InventoryCardView::edit;
    if (actions.remove)
        view.buttons << InventoryCardView::remove;
    if (actions.amend)
        view.buttons << InventoryCardView::amend;
    // Used for the difference and again for the banner, so the two agree in colour.
    const _StatTone diffTone = differenceTone(line.difference);
    view.stats = {{systemText(), quantityText(line.productsCount), _StatTone::muted},
                  {actualText(), quantityText(line.productsCountInStock), _StatTone::neutral},
                  {differenceText(), quantityText(line.difference), diffTone}};
    const auto visible = [&](const QString &label) { return _isVisible(visibleColumns, label); };
    // The cost chip depends on its column alone and shows even for a zero cost; the chips below
    // also need a value to show.
    if (visible(costText()))
        view.chips << InventoryCardView::Chip{costText(), CurrencyHelper::formatAmount(line.costPrice), _MetaTone::primary};
    if (visible(expiryText()) && line.expireDate)
        view.chips << InventoryCardView::Chip{expiryText(), dateText(*line.expireDate),
                                              daysUntil(*line.expireDate, now) <= 90 ? _MetaTone::danger : _MetaTone::muted};
    // The trimmed name decides whether there is a chip, so a name made of spaces gives none; the
    // text shown is the stored one.
    if (visible(employeeText()) && !line.countedByName.value_or(QString()).trimmed().isEmpty())
        view.chips << InventoryCardView::Chip{employeeText(), *line.countedByName, _MetaTone::muted};
    // The packing counts carry their label in the text, since a bare number would not tell boxes
    // from strips or pills.
    if (visible(boxesText()) && line.productPacksCount > 0)
        view.chips << InventoryCardView::Chip{boxesText(), boxesText() + QStringLiteral(": ") + QString::number(line.productPacksCount),
                                              _MetaTone::muted};
    if (visible(stripsText()) && line.productStripsCount > 0)
        view.chips << InventoryCardView::Chip{stripsText(),
                                              stripsText() + QStringLiteral(": ") + QString::number(line.productStripsCount),
                                              _MetaTone::muted};
    if (visible(pillsText()) && line.productPillsCount > 0)
        view.chips << InventoryCardView::Chip{pillsText(), pillsText() + QStringLiteral(": ") + QString::number(line.productPillsCount),
                                              _MetaTone::muted};
    const double amount = _costAmount(line, openingCount);
    // A zero amount gets no banner, which also makes the card shorter. In an opening count the
    // amount is no gain or loss, so it stays muted; otherwise it takes the tone of the quantity
    // difference, not of its own sign.
    if (std::fabs(amount) > kZero && visible(_costLabel(openingCount)))
        view.banner = InventoryCardView::Banner{_costLabel(openingCount), CurrencyHelper::formatAmount(amount),
                                                openingCount ? _StatTone::muted : diffTone};
    return view;
}

void InventoryCardDetailsWidget::_openDetailsSheet(QWidget *context, const StocktakingProductModel &line, int position,
                                                   bool openingCount)
{
    // Measured on the window and not on the context widget, which may be a narrow part of it.
    const bool desktop = Responsive::isDesktop(context->window()->width());
    // Made without a parent and handed to ModalLayer below. An opening count turns off the
    // colouring of the amount.
    auto *body = new _InventoryDetailsBody(line, position, !desktop, _costLabel(openingCount), _costAmount(line, openingCount),
                                           !openingCount);
    ModalLayer::Options options;
    if (desktop) {
        options.maxWidth = 560;
        options.maxHeight = 720;
    } else {
        options.placement = ModalLayer::Placement::Bottom;
        // On a narrow window the sheet rises from the bottom and takes at most 60% of the height:
        // 480 of 800 pixels.
        options.maxHeight = int(context->window()->height() * 0.6);
    }
    // Connected before the layer opens, so both close buttons work from the moment the body is
    // shown.
    QObject::connect(body, &_InventoryDetailsBody::closeRequested, body, [body] { ModalLayer::close(body); });
    // The coroutine gets its values as parameters, which are copied into its frame. Captures would
    // live in the temporary lambda, which is gone once this statement ends while the sheet may
    // still be open.
    startDetached([](QWidget *ctx, QWidget *card, ModalLayer::Options o) -> QCoro::Task<void> {
        co_await ModalLayer::open(ctx, card, o);
    }(context, body, options), context);
}

_InventoryDetailsBody::_InventoryDetailsBody(const StocktakingProductModel &line, int position, bool inSheet,
                                             const QString &costLabel, double costAmount, bool colorAmount, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("inventory_details_body"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#inventory_details_body{background:%1;border-radius:20px;}").arg(ColorsManager::white().name()));
    auto *column = new QVBoxLayout(this);
    // A sheet has a handle above the header and so needs less margin at the top.
    column->setContentsMargins(18, inSheet ? 8 : 18, 18, 18);
    if (inSheet) {
        auto *handle = new QFrame(this);
        handle->setFixedSize(40, 4);
        handle->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;").arg(statToneColor(_StatTone::muted).name()));
        column->addWidget(handle, 0, Qt::AlignHCenter);
    }
    auto *header = new QHBoxLayout;
    header->addWidget(new SerialBadge(position + 1, primaryColor(), 36, this));
    auto *name = new QLabel(line.productName && !line.productName->isEmpty() ? *line.productName : QStringLiteral("-"), this);
    name->setObjectName(QStringLiteral("details_name"));
    markShowsData(name);
    name->setWordWrap(true);
    name->setFont(sized(font(), 17, true));
    header->addWidget(name, 1);
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("✕"));
    close->setToolTip(closeText());
    connect(close, &QToolButton::clicked, this, &_InventoryDetailsBody::closeRequested);
    header->addWidget(close);
    column->addLayout(header);

    const QColor neutral = statToneColor(_StatTone::neutral);
    // Here a zero difference takes the neutral colour of the other values, where the card shows it
    // muted.
    const QColor diffColor = line.difference < -kZero  ? argb(0xFFF75555)
                             : line.difference > kZero ? statToneColor(_StatTone::success)
                                                       : neutral;
    // Adds a framed box with a title and rows of label and value. It captures by reference and is
    // called just within this constructor.
    const auto section = [&](const QString &title, const QList<std::tuple<QString, QString, QColor>> &rows) {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("details_section"));
        box->setStyleSheet(QStringLiteral("#details_section{border:1px solid %1;border-radius:12px;}")
                               .arg(ColorsManager::grayScaleLight100().name()));
        auto *grid = new QGridLayout(box);
        auto *t = new QLabel(title, box);
        t->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(statToneColor(_StatTone::muted).name()));
        grid->addWidget(t, 0, 0, 1, 2);
        // Row 0 belongs to the title, which spans both columns.
        int r = 1;
        for (const auto &[label, value, color] : rows) {
            auto *l = new QLabel(label, box);
            l->setWordWrap(true);
            l->setStyleSheet(QStringLiteral("color:%1;").arg(statToneColor(_StatTone::muted).name()));
            auto *v = new QLabel(value, box);
            v->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            v->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(color.name()));
            grid->addWidget(l, r, 0);
            grid->addWidget(v, r, 1);
            grid->setColumnStretch(0, 5);
            grid->setColumnStretch(1, 6);
            // Remembers what was shown for valueOf() and colorOf(). The label is the key over all
            // sections, so a repeated label would replace the earlier entry.
            values_.insert(label, {value, color});
            ++r;
        }
        column->addWidget(box);
    };
    section(tx(u"المعلومات الأساسية", u"Basic Info", u"Temel Bilgiler"),
            {{costText(), CurrencyHelper::formatAmount(line.costPrice), neutral},
             {systemText(), InventoryCardDetailsWidget::quantityText(line.productsCount), neutral},
             {actualText(), InventoryCardDetailsWidget::quantityText(line.productsCountInStock), neutral},
             {differenceText(), InventoryCardDetailsWidget::quantityText(line.difference), diffColor},
             {costLabel, CurrencyHelper::formatAmount(costAmount), colorAmount ? diffColor : neutral}});
    // Unlike the chips on the card, zero counts are listed here too.
    section(boxesText(), {{boxesText(), QString::number(line.productPacksCount), neutral},
                          {stripsText(), QString::number(line.productStripsCount), neutral},
                          {pillsText(), QString::number(line.productPillsCount), neutral}});
    // The trimmed text just decides between the name and a dash.
    const QString counted = line.countedByName.value_or(QString()).trimmed();
    section(employeeText(),
            {{tx(u"تم الجرد بواسطة", u"Counted by", u"Sayan kişi"), counted.isEmpty() ? QStringLiteral("-") : *line.countedByName, neutral},
             {expiryText(), line.expireDate ? InventoryCardDetailsWidget::dateText(*line.expireDate) : QStringLiteral("-"), neutral},
             {tx(u"تاريخ الإضافة", u"Added date", u"Eklenme Tarihi"),
              line.createdAt.isValid() ? InventoryCardDetailsWidget::dateText(line.createdAt.date()) : QStringLiteral("-"), neutral}});
    auto *closeButton = new QPushButton(closeText(), this);
    closeButton->setObjectName(QStringLiteral("details_close"));
    connect(closeButton, &QPushButton::clicked, this, &_InventoryDetailsBody::closeRequested);
    column->addWidget(closeButton);
}

// For a label that was not shown, this gives an empty text and colorOf() an invalid colour.
QString _InventoryDetailsBody::valueOf(const QString &label) const { return values_.value(label).first; }
QColor _InventoryDetailsBody::colorOf(const QString &label) const { return values_.value(label).second; }

void InventoryLinesModel::setLines(QList<StocktakingProductModel> lines, const QStringList &visibleColumns,
                                   bool storageButton, bool openingCount, InventoryCardDetailsWidget::Actions actions)
{
    // The views must hear of the reset before the lines change, and its end must come after the
    // last field is set, because they may ask for cards again at once.
    beginResetModel();
    lines_ = std::move(lines);
    // Clearing before resizing drops the old cards. Resizing alone would keep those of the earlier
    // lines, or those built with other columns or actions.
    cards_.clear();
    cards_.resize(lines_.size());
    visibleColumns_ = visibleColumns;
    storageButton_ = storageButton;
    openingCount_ = openingCount;
    actions_ = actions;
    // One moment is kept for the whole set, so cards built later while scrolling judge expiry
    // dates against the same time as the first ones.
    now_ = QDateTime::currentDateTime();
    endResetModel();
}

const InventoryCardView &InventoryLinesModel::card(int row) const
{
    // The row must be within the lines; it is not checked here. The returned reference points into
    // the cache, so it must not be kept across setLines().
    std::optional<InventoryCardView> &slot = cards_[row];
    if (!slot)
        slot = InventoryCardDetailsWidget::describe(lines_.at(row), row, visibleColumns_, storageButton_, openingCount_, actions_, now_);
    return *slot;
}

QVariant InventoryLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    // The cards are painted from card(), not from this; the name serves whoever asks the model for
    // text, such as accessibility tools.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return lines_.at(index.row()).productName.value_or(QStringLiteral("-"));
    return {};
}

// Gives the place in left-to-right coordinates; callers mirror it with visualRect(). paint(),
// editorEvent() and helpEvent() all use it, so a button is clicked where it is drawn.
QRect InventoryCardDelegate::buttonRect(const QRect &card, const InventoryCardView &view, InventoryCardView::Button button)
{
    const int at = int(view.buttons.indexOf(button));
    // A button the card does not have gets a null rectangle, which contains no point.
    if (at < 0)
        return {};
    const int fromEnd = int(view.buttons.size()) - at; // 1 for the last
    const int right = card.right() - kPad;
    // Counts back from the end. In a card 400 wide at x 0, right is 399 - 12 = 387: the last
    // button covers 354 to 387 and the one before it 314 to 347, with 6 pixels between them.
    return QRect(right - fromEnd * kButton - (fromEnd - 1) * kGap + 1, card.top() + kPad + (kHeader - kButton) / 2, kButton,
                 kButton);
}

int InventoryCardDelegate::cardHeight(const InventoryCardView &view, int width)
{
    // Adds up the parts in the order paint() draws them. Without chips or banner this gives 102,
    // and 122 with the lower padding and the space between cards; one row of chips adds 30 and a
    // banner 40.
    int h = kPad + kHeader + kGap + kStats;
    if (!view.chips.isEmpty()) {
        const QList<QRect> rects = chipRects(view, std::max(100, width - 2 * kPad), QFont());
        // bottom() is the last pixel inside the rectangle, so one is added: a single row ends at
        // 23 and is 24 high.
        h += kGap + rects.last().bottom() + 1;
    }
    if (view.banner)
        h += kGap + kBanner;
    return h + kPad + 8; // 8: the space between cards
}

QSize InventoryCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // With a foreign model there are no card views to measure, so the standard size is used.
    const auto *model = qobject_cast<const InventoryLinesModel *>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    return QSize(option.rect.width(), cardHeight(model->card(index.row()), option.rect.width()));
}

void InventoryCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const InventoryLinesModel *>(index.model());
    if (!model)
        return;
    const InventoryCardView &view = model->card(index.row());
    const Qt::LayoutDirection dir = option.direction;
    // Leaves out the 8 pixels that cardHeight() adds as space between cards. The hit tests take
    // off the same amount.
    const QRect card = option.rect.adjusted(0, 0, 0, -8);
    // Positions below are worked out left to right and mirrored within the card for right-to-left
    // languages; a rectangle drawn without this would stay on the wrong side.
    const auto vr = [&](const QRect &r) { return QStyle::visualRect(dir, card, r); };
    // The painter is shared with the other rows, so its pen, brush and font are put back at the
    // end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(ColorsManager::grayScaleLight100(), 1));
    p->setBrush(ColorsManager::white());
    // Half a pixel inwards puts the one-pixel border on whole pixels.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

    // Header: serial, name, buttons.
    const QColor primary = primaryColor();
    const QRect serial(card.left() + kPad, card.top() + kPad + 6, 28, 28);
    QColor tint = primary;
    tint.setAlphaF(0.12);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawRoundedRect(vr(serial), 8, 8);
    p->setPen(primary);
    p->setFont(sized(option.font, 12, true));
    p->drawText(vr(serial), Qt::AlignCenter, QString::number(view.serial));
    const int buttonsWidth = int(view.buttons.size()) * (kButton + kGap);
    // 38 is the serial square of 28 and the gap of 10 after it. The buttons take 40 pixels each,
    // so the name ends before the first of them.
    const QRect nameRect(serial.right() + 10, card.top() + kPad, card.width() - 2 * kPad - 38 - buttonsWidth, kHeader);
    p->setPen(statToneColor(_StatTone::neutral));
    p->setFont(sized(option.font, 14, true));
    // The name wraps onto two lines, so it is elided at about twice the width; the 20 pixels allow
    // for what wrapping leaves unused at the end of a line.
    const QString name = QFontMetrics(p->font()).elidedText(view.name, Qt::ElideRight, nameRect.width() * 2 - 20);
    p->drawText(vr(nameRect), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextWordWrap, name);
    for (InventoryCardView::Button b : view.buttons) {
        const QRect r = vr(buttonRect(card, view, b));
        QColor c = buttonColor(b);
        QColor bg = c;
        bg.setAlphaF(0.10);
        p->setPen(Qt::NoPen);
        p->setBrush(bg);
        p->drawRoundedRect(r, 9, 9);
        p->setPen(c);
        p->setFont(sized(option.font, 15));
        p->drawText(r, Qt::AlignCenter, glyphOf(b));
    }

    // Stats row.
    const int statsTop = card.top() + kPad + kHeader + kGap;
    // Whole-number division may leave up to two pixels unused at the end of the row.
    const int statW = (card.width() - 2 * kPad) / 3;
    for (int i = 0; i < view.stats.size(); ++i) {
        const QRect r(card.left() + kPad + i * statW, statsTop, statW, kStats);
        const QRect vrr = vr(r);
        p->setPen(statToneColor(_StatTone::muted));
        p->setFont(sized(option.font, 11));
        // The cell is split in two halves of 22 pixels, the label above and the value below.
        p->drawText(vrr.adjusted(0, 2, 0, -kStats / 2), Qt::AlignCenter, view.stats.at(i).label);
        p->setPen(statToneColor(view.stats.at(i).tone));
        p->setFont(sized(option.font, 14, true));
        p->drawText(vrr.adjusted(0, kStats / 2 - 2, 0, 0), Qt::AlignCenter, view.stats.at(i).value);
        if (i > 0) {
            p->setPen(ColorsManager::grayScaleLight100());
            const int x = vrr.left();
            p->drawLine(x, statsTop + 8, x, statsTop + kStats - 8);
        }
    }
    // From here y is the bottom of what has been drawn, and every optional part adds its own gap
    // and height as cardHeight() does.
    int y = statsTop + kStats;
    // Chips.
    if (!view.chips.isEmpty()) {
        y += kGap;
        const QList<QRect> rects = chipRects(view, std::max(100, card.width() - 2 * kPad), option.font);
        p->setFont(sized(option.font, 12));
        for (int i = 0; i < view.chips.size(); ++i) {
            // The chip is moved into the card first and mirrored after, since visualRect() expects
            // a place within the card.
            const QRect r = vr(rects.at(i).translated(card.left() + kPad, y));
            const QColor c = metaToneColor(view.chips.at(i).tone);
            QColor bg = c;
            bg.setAlphaF(0.08);
            p->setPen(Qt::NoPen);
            p->setBrush(bg);
            p->drawRoundedRect(r, 12, 12);
            p->setPen(c);
            p->drawText(r.adjusted(10, 0, -10, 0), Qt::AlignCenter,
                        QFontMetrics(p->font()).elidedText(view.chips.at(i).text, Qt::ElideRight, r.width() - 20));
        }
        y += rects.last().bottom() + 1;
    }
    // Variance banner.
    if (view.banner) {
        y += kGap;
        const QRect r = vr(QRect(card.left() + kPad, y, card.width() - 2 * kPad, kBanner));
        const QColor c = statToneColor(view.banner->tone);
        QColor fill = c, border = c;
        fill.setAlphaF(0.10);
        border.setAlphaF(0.35);
        // The fill and the border are paler versions of the text colour, so the tone alone decides
        // the look of the banner.
        p->setPen(QPen(border, 1));
        p->setBrush(fill);
        p->drawRoundedRect(r, 10, 10);
        p->setPen(c);
        p->setFont(sized(option.font, 13, true));
        // The arrow repeats the tone as a sign, so a loss and a surplus differ by more than
        // colour.
        const QString icon = view.banner->tone == _StatTone::danger    ? QStringLiteral("↘")
                             : view.banner->tone == _StatTone::success ? QStringLiteral("↗")
                                                                       : QStringLiteral("–");
        const QRect inner = r.adjusted(10, 0, -10, 0);
        // Label and amount share one rectangle and are set against its opposite ends.
        p->drawText(inner, Qt::AlignVCenter | Qt::AlignLeading, icon + QStringLiteral("  ") + view.banner->label);
        p->drawText(inner, Qt::AlignVCenter | Qt::AlignTrailing, view.banner->amount);
    }
    p->restore();
}

bool InventoryCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    // Other events, the press among them, keep their standard handling; a click counts when the
    // button is let go.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *lines = qobject_cast<const InventoryLinesModel *>(model);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (!lines || mouse->button() != Qt::LeftButton)
        return false;
    const InventoryCardView &view = lines->card(index.row());
    const QRect card = option.rect.adjusted(0, 0, 0, -8);
    // Buttons are tested before the card, because they lie inside it and a click on one must not
    // also open the card.
    for (InventoryCardView::Button b : view.buttons)
        if (QStyle::visualRect(option.direction, card, buttonRect(card, view, b)).contains(mouse->position().toPoint())) {
            emit buttonClicked(index.row(), b);
            return true;
        }
    // A release in the space between cards emits nothing, yet still counts as handled.
    if (card.contains(mouse->position().toPoint()))
        emit cardClicked(index.row());
    return true;
}

bool InventoryCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    const auto *lines = qobject_cast<const InventoryLinesModel *>(index.model());
    if (lines && event->type() == QEvent::ToolTip) {
        const InventoryCardView &card = lines->card(index.row());
        const QRect rect = option.rect.adjusted(0, 0, 0, -8);
        // The same rectangles as in paint(), so the tooltip belongs to the button under the
        // pointer.
        for (InventoryCardView::Button b : card.buttons)
            if (QStyle::visualRect(option.direction, rect, buttonRect(rect, card, b)).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), tooltipOf(b), view);
                return true;
            }
    }
    // Away from the buttons, and for other help events, the standard behaviour applies.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
