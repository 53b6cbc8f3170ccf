/*
 * Holds the helpers and widgets that draw expenses in lists and detail views. The helpers in
 * ExpenseViews turn model values into text, colours and pictures, and ExpenseCard combines them
 * into one list entry. The statistics row and the empty state take finished values through their
 * constructors. The widgets write their texts while being constructed and offer no setters, so
 * changed data means a new widget. The image cache is the one piece of state shared between calls.
 */
#include "views/expenses/expense_widgets.h"

#include "core/widgets/calendar_arrow.h"

#include "core/localization/retranslate_in_place.h"

#include "bindings/registry.h"
#include "controllers/money/expenses_controller.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/styles/colors_manager.h"
#include "core/utils/label_tables.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/label_sides.h"

#include <QCache>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace ExpenseViews {

// Yields null both when no registry exists and when the lookup throws a std::exception, so callers
// have to test the result before using it.
ExpensesController *controller()
{
    try {
        if (Registry::hasInstance())
            return &Registry::instance().controller<ExpensesController>();
    } catch (const std::exception &) {
    }
    return nullptr;
}

const AppLocalizations *l10n() { return &AppLocalizations::forActiveLanguage(); }

// Looks up the text in the cache, and on a miss decodes base64 to bytes, bytes to QImage and that
// to QPixmap. Blank text returns early and takes up no cache slot. As QPixmap belongs to the GUI
// thread and the cache has no lock, call this from the GUI thread.
std::optional<QPixmap> decodeImage(const QString &base64)
{
    // Keyed by the text itself: the same image is decoded once however often a list is delivered.
    struct Entry {
        // Empty when decoding failed. Failures are stored as well, so broken text is not decoded
        // again while its entry stays in the cache.
        std::optional<QPixmap> pixmap;
    };
    // Entries are inserted with the default cost of 1, so the limit means 64 images whatever their
    // size; beyond that the least recently used ones are dropped.
    static QCache<QString, Entry> cache(64);
    if (base64.trimmed().isEmpty())
        return std::nullopt;
    // The key is the text as given, while decoding uses the trimmed text. The same image with
    // different surrounding blanks therefore takes two entries.
    if (Entry *hit = cache.object(base64))
        return hit->pixmap;
    auto *entry = new Entry;
    // Strict decoding rejects text with foreign characters instead of skipping them. A
    // "data:image/png;base64," prefix, for example, makes the whole text fail and the result
    // empty.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) {
        QImage image;
        if (image.loadFromData(*decoded) && !image.isNull())
            entry->pixmap = QPixmap::fromImage(image);
    }
    // Copied before the insert, because the cache owns the entry from then on and may delete it.
    // The entry must not be touched after the next line.
    const std::optional<QPixmap> result = entry->pixmap;
    cache.insert(base64, entry);
    return result;
}

// Works in two steps: the month name is put into the pattern in the active language, then the C
// locale fills in the rest, which gives ASCII digits. The date is taken as the QDateTime holds it,
// without a time zone conversion.
QString formatDate(const QDateTime &at, const QString &pattern)
{
    // The month's name in the language shown, the digits as every screen writes them.
    const QDate day = at.date();
    QString shown = pattern;
    // The quotes mark the name as literal text. Without them the M of "May" would be read as a
    // month placeholder. "MMM dd" becomes "'May' dd" and then "May 07". Patterns should use
    // exactly MMM: with MMMM the fourth M would be left over and print the month number.
    shown.replace(QStringLiteral("MMM"), QLatin1Char('\'') + activeLanguageLocale().monthName(day.month(), QLocale::ShortFormat) +
                                              QLatin1Char('\''));
    return QLocale::c().toString(day, shown);
}

QString accrualWindowText(const Expense &expense)
{
    const auto [first, last] = expense.accrualDays();
    if (!first.isValid() || !last.isValid())
        return {};
    const QString pattern = QStringLiteral("MMM dd, yyyy");
    // formatDate takes a QDateTime, so each day is given midnight as a time that never appears in
    // the text.
    const auto day = [&pattern](const QDate &d) { return formatDate(QDateTime(d, QTime(0, 0)), pattern); };
    // Both ends count, hence the + 1: from 1 to 28 February daysTo gives 27 and the text says 28
    // days.
    return day(first) + QStringLiteral(" – ") + day(last) + QStringLiteral(" (") + QString::number(first.daysTo(last) + 1) + QLatin1Char(' ') +
           tx(u"يوم", u"days", u"gün") + QLatin1Char(')');
}

// No months give an empty string, which ExpenseCard takes as the sign to leave out its months
// chip.
QString accrualMonthsText(const Expense &expense)
{
    QStringList months;
    for (const QDate &month : expense.accrualMonths())
        months << month.toString(QStringLiteral("MM-yyyy"));
    return months.join(QStringLiteral(", "));
}

QWidget *placeholderImage(int width, int height, QWidget *parent)
{
    auto *box = new QLabel(QStringLiteral("🧾"), parent);
    box->setObjectName(QStringLiteral("expenseImagePlaceholder"));
    box->setAlignment(Qt::AlignCenter);
    // A width of 0 or less leaves the width to the layout, as the details sheet needs; the list
    // card passes 48.
    if (width > 0)
        box->setFixedWidth(width);
    box->setFixedHeight(height);
    QFont f = box->font();
    // The icon grows with the box but stays at 16 pixels or more: height 48 gives 16, height 120
    // gives 40.
    f.setPixelSize(std::max(16, height / 3));
    box->setFont(f);
    box->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:8px;}").arg(ColorsManager::grayLight500().lighter(170).name()));
    return box;
}

// The key is trimmed and lower-cased before it is compared, so stored variants in case or spacing
// get the same colours. Unknown and empty keys end in the grey pair at the bottom instead of
// failing.
std::pair<QColor, QColor> typeBadgeColors(const QString &typeKey)
{
    const QString key = typeKey.trimmed().toLower();
    // Pairs the full colour for the text with the same colour at 12 % opacity for the background.
    auto soft = [](QColor c) {
        QColor bg = c;
        bg.setAlphaF(0.12);
        return std::make_pair(c, bg);
    };
    if (key == QLatin1String("rent") || key == QLatin1String("marketing"))
        return soft(QColor::fromRgba(0xFF0277BF));
    if (key == QLatin1String("salary") || key == QLatin1String("bills") || key == QLatin1String("transport") ||
        key == QLatin1String("maintenance"))
        return soft(QColor::fromRgba(0xFFF97316));
    if (key == QLatin1String("operational"))
        return soft(QColor::fromRgba(0xFF12B76A));
    // Breaks the pattern of the other types on purpose of contrast: white text on a solid
    // background, so it bypasses soft.
    if (key == QLatin1String("loss"))
        return {QColor(Qt::white), QColor::fromRgba(0xFFF75555)};
    return soft(ColorsManager::grayLight500());
}

QString typeLabel(const QString &typeKey)
{
    return expenseTypeFromDbKey(typeKey, l10n());
}

} // namespace ExpenseViews

namespace {
// The background is written channel by channel because QColor::name() drops the alpha value, which
// would turn the soft tints into solid colours.
QLabel *chip(const QString &name, const QString &text, QColor fg, QColor bg, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("QLabel{color:%1;background:rgba(%2,%3,%4,%5);border-radius:6px;padding:2px 8px;}")
                         .arg(fg.name())
                         .arg(bg.red())
                         .arg(bg.green())
                         .arg(bg.blue())
                         .arg(bg.alphaF()));
    return l;
}
} // namespace

// Lays out three columns: picture, texts with chips, and a chevron. The middle one has the stretch
// factor, so it takes the spare width.
ExpenseCard::ExpenseCard(ExpenseModel expense, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), expense_(std::move(expense)), onTap_(std::move(onTap))
{
    // Expenses without an id all get the bare prefix as object name, so such cards cannot be told
    // apart by name.
    setObjectName(QStringLiteral("ExpenseCard_") + expense_.id.value_or(QString()));
    setCursor(Qt::PointingHandCursor);
    // A QWidget subclass that does not paint itself needs this attribute for the stylesheet border
    // below to be drawn.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ExpenseCard{border:1px solid %1;border-radius:12px;}").arg(ColorsManager::grayLight500().lighter(160).name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    const std::optional<QPixmap> picture = expense_.image ? ExpenseViews::decodeImage(*expense_.image) : std::nullopt;
    if (picture) {
        auto *thumb = new QLabel(this);
        thumb->setObjectName(QStringLiteral("expenseCardImage"));
        thumb->setFixedSize(48, 48);
        // Scaled to cover the square, then cropped from the top left: a 400 × 200 picture becomes
        // 96 × 48 and its left half is shown.
        thumb->setPixmap(picture->scaled(48, 48, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation).copy(0, 0, 48, 48));
        row->addWidget(thumb, 0, Qt::AlignTop);
    } else {
        // Reached both without an image and with one that cannot be decoded, so showsPlaceholder()
        // does not tell the two cases apart.
        placeholder_ = true;
        row->addWidget(ExpenseViews::placeholderImage(48, 48, this), 0, Qt::AlignTop);
    }
    auto *middle = new QVBoxLayout;
    auto *name = new QLabel(this);
    name->setObjectName(QStringLiteral("expenseCardName"));
    markShowsData(name); // the expense's own name, even one that reads as a preset type
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    const QString shownName = expenseNameLabel(expense_.name, ExpenseViews::l10n());
    // The metrics come from the label's current font, so the bold font has to be set before this
    // line or the text would be cut at the wrong place. The limit is a fixed 480 pixels,
    // independent of the card's width; the tooltip carries the full name.
    name->setText(name->fontMetrics().elidedText(shownName, Qt::ElideRight, 480));
    name->setToolTip(shownName);
    // A name or a note typed in another script than the language's starts where the card reads from,
    // as one in the language's own script does.
    alignBySides(name, Qt::AlignLeading | Qt::AlignVCenter);
    middle->addWidget(name);
    if (expense_.description && !expense_.description->isEmpty()) {
        auto *description = new QLabel(this);
        description->setObjectName(QStringLiteral("expenseCardDescription"));
        QFont small = description->font();
        small.setPixelSize(12);
        description->setFont(small);
        // Measured after the 12 pixel font is set, for the same reason as the name above.
        description->setText(description->fontMetrics().elidedText(*expense_.description, Qt::ElideRight, 480));
        alignBySides(description, Qt::AlignLeading | Qt::AlignVCenter);
        middle->addWidget(description);
    }
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    const auto [fg, bg] = ExpenseViews::typeBadgeColors(expense_.type);
    chips->addWidget(chip(QStringLiteral("expenseTypeBadge"), ExpenseViews::typeLabel(expense_.type), fg, bg, this));
    const QColor grey = ColorsManager::grayLight500();
    QColor greyBg = grey;
    greyBg.setAlphaF(0.1);
    chips->addWidget(chip(QStringLiteral("expenseAmountChip"), amountText(), grey.darker(150), greyBg, this));
    chips->addWidget(chip(QStringLiteral("expenseDateChip"), QStringLiteral("📅 ") + ExpenseViews::formatDate(expense_.createdAt, QStringLiteral("MMM dd")),
                          grey.darker(150), greyBg, this));
    chips->addWidget(chip(QStringLiteral("expensePerDayChip"), QStringLiteral("📈 ") + perDayText(), grey.darker(150), greyBg, this));
    // Where the total counts: the months of the days it is spread over, the days themselves on hover.
    if (const QString months = ExpenseViews::accrualMonthsText(expense_); !months.isEmpty()) {
        QLabel *counted = chip(QStringLiteral("expenseMonthsChip"), QStringLiteral("🗓 ") + months, grey.darker(150), greyBg, this);
        counted->setToolTip(ExpenseViews::accrualWindowText(expense_));
        chips->addWidget(counted);
    }
    chips->addStretch(1);
    middle->addLayout(chips);
    row->addLayout(middle, 1);
    // The arrow is picked from the layout direction at construction time.
    auto *chevron = new QLabel(forwardChevron(layoutDirection()), this);
    row->addWidget(chevron);
}

QString ExpenseCard::amountText() const
{
    return CurrencyHelper::formatAmount(expense_.total);
}

QString ExpenseCard::perDayText() const
{
    // A window of zero days counts as one day, which avoids dividing by zero and shows the full
    // total: 300 over 30 days gives 10 per day, 300 without a window gives 300. The details sheet
    // hides its daily amount in that case, the card does not.
    const int days = std::max(1, expense_.accrualWindowDays());
    return CurrencyHelper::formatAmount(expense_.total / days) + tx(u"/يوم", u"/day", u"/gün");
}

void ExpenseCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Pressing on the card and releasing outside it does not count as a tap, so a press can be
    // cancelled by dragging away. The base class is called after the callback and still uses this
    // object, so onTap_ must not delete the card directly; deleteLater() is fine.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
    QWidget::mouseReleaseEvent(event);
}

// Shows the three figures as passed in and computes none of them, so the caller decides which
// expenses they cover.
ExpenseStatsWidget::ExpenseStatsWidget(int count, double total, double outstanding, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ExpenseStatsWidget"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(tx(u"المصاريف", u"Expenses", u"Giderler"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    heading->setFont(bold);
    column->addWidget(heading);
    auto *row = new QHBoxLayout;
    // Builds one tile and appends it to the row, so the order of the calls below is the order on
    // screen. The stretch factor of 1 gives the tiles equal shares. One colour serves for the
    // caption and, at 8 % opacity, for the background.
    auto card = [this, row](const QString &name, const QString &icon, const QString &title, const QString &value, QColor color) {
        auto *box = new QWidget(this);
        box->setObjectName(name);
        box->setAttribute(Qt::WA_StyledBackground);
        QColor bg = color;
        bg.setAlphaF(0.08);
        box->setStyleSheet(QStringLiteral("QWidget#%1{background:rgba(%2,%3,%4,%5);border-radius:12px;}")
                               .arg(name)
                               .arg(bg.red())
                               .arg(bg.green())
                               .arg(bg.blue())
                               .arg(bg.alphaF()));
        auto *inner = new QVBoxLayout(box);
        auto *caption = new QLabel(icon + QLatin1Char(' ') + title, box);
        caption->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
        inner->addWidget(caption);
        auto *figure = new QLabel(value, box);
        // The figure's object name derives from the tile's, for example "expenseStatsTotal_value",
        // so renaming a tile renames both.
        figure->setObjectName(name + QStringLiteral("_value"));
        QFont f = figure->font();
        f.setBold(true);
        f.setPixelSize(18);
        figure->setFont(f);
        inner->addWidget(figure);
        row->addWidget(box, 1);
    };
    card(QStringLiteral("expenseStatsCount"), QStringLiteral("🧾"), tx(u"المصاريف", u"Expenses", u"Giderler"), QString::number(count),
         QColor::fromRgba(0xFF0277BF));
    card(QStringLiteral("expenseStatsTotal"), QStringLiteral("💵"), tx(u"اجمالي الرصيد", u"Total Balance", u"Toplam Bakiye"),
         CurrencyHelper::formatAmount(total), QColor::fromRgba(0xFF12B76A));
    card(QStringLiteral("expenseStatsOutstanding"), QStringLiteral("👛"), tx(u"المبلغ المستحق", u"Outstanding", u"Bekleyen tutar"),
         CurrencyHelper::formatAmount(outstanding), QColor::fromRgba(0xFFF75555));
    column->addLayout(row);
}

// The one flag picks the icon, its object name, the title and the hint together, so the four
// always describe the same situation.
EmptyExpensesState::EmptyExpensesState(bool searching, QWidget *parent) : QWidget(parent), searching_(searching)
{
    setObjectName(QStringLiteral("EmptyExpensesState"));
    auto *column = new QVBoxLayout(this);
    // This stretch and the one at the end share the spare height and keep the message vertically
    // centred.
    column->addStretch(1);
    auto *icon = new QLabel(searching ? QStringLiteral("🔍") : QStringLiteral("🧾"), this);
    icon->setObjectName(searching ? QStringLiteral("expensesEmptySearchOff") : QStringLiteral("expensesEmptyReceipt"));
    QFont big = icon->font();
    big.setPixelSize(56);
    icon->setFont(big);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *title = new QLabel(searching ? tx(u"لا توجد مصاريف مطابقة", u"No matching expenses", u"Eşleşen gider yok")
                                       : tx(u"لا توجد مصاريف بعد", u"No expenses yet", u"Henüz gider yok"),
                             this);
    title->setObjectName(QStringLiteral("expensesEmptyTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *hint = new QLabel(searching ? tx(u"جرّب كلمة بحث أخرى", u"Try another search term", u"Başka bir arama deneyin")
                                      : tx(u"أضف أول مصروف ليظهر هنا", u"Add your first expense to see it here",
                                           u"Burada görmek için ilk giderinizi ekleyin"),
                            this);
    hint->setObjectName(QStringLiteral("expensesEmptyHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(1);
}
