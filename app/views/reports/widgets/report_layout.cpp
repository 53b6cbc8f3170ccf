/*
 * Supplies the building blocks of report pages: figure cards, titles, a captioned drop-down, page
 * arrows and the lower section with its table. The grid and the row both turn Report values into
 * cards through kpiCard, and cards and sections share the frame drawn by paintReportBox.
 * CustomReportMovementLowerSection assembles header, search, table and paging once, from its Args,
 * with a desktop and a narrower arrangement. User actions leave through the callbacks given at
 * construction; the page index and the rows are inputs that these widgets do not advance
 * themselves.
 */
#include "views/reports/widgets/report_layout.h"

#include "views/reports/widgets/report_styles.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_labeled_drop_down.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/pagination_bar.h"
#include "core/widgets/pos_compact_table.h"
#include "core/widgets/search_with_scanner.h"

#include "views/reports/widgets/fitted_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

// --- CustomArrowContainer ---

CustomArrowContainer::CustomArrowContainer(QString iconName, std::optional<QColor> backgroundColor, std::optional<QColor> iconColor,
                                           QWidget *parent)
    : QWidget(parent), iconName_(std::move(iconName)), background_(backgroundColor), iconColor_(iconColor)
{
    setObjectName(QStringLiteral("CustomArrowContainer"));
    setFixedSize(40, 40);
}

QColor CustomArrowContainer::background() const
{
    // Worked out at each paint when no colour was given, so a change of theme shows at the next
    // repaint; a given colour stays fixed.
    return background_.value_or(themed(0xFF15293A, 0xFFDFEFFA));
}

QColor CustomArrowContainer::iconTint() const
{
    return iconColor_.value_or(argb(0xFF0277BF));
}

void CustomArrowContainer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background());
    p.drawEllipse(QRectF(rect()));
    const QPixmap icon = ImageHelper::appSvgImage(iconName_, iconTint(), 24, 24);
    // The icon is centred: in the 40 px circle a 24 px icon starts at (40 - 24) / 2 = 8. A null
    // pixmap leaves the bare circle.
    if (!icon.isNull())
        p.drawPixmap(QRect((width() - 24) / 2, (height() - 24) / 2, 24, 24), icon);
}

// --- ArrowsWidgets ---

ArrowsWidgets::ArrowsWidgets(int index, std::function<void(int)> onChanged, QWidget *parent)
    : QWidget(parent), index_(index), onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("ArrowsWidgets"));
    // The row mirrors itself in a right-to-left layout but the drawn icons do not, so the two icon
    // names are swapped by direction.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(ScreenUtil::h(8)));
    row->addStretch(1);
    auto *prev = new AppTappable(new CustomArrowContainer(rtl ? QStringLiteral("arrow-left") : QStringLiteral("arrow-right")),
                                 [this] { previous(); }, {}, this);
    prev->setObjectName(QStringLiteral("arrowPrevious"));
    auto *nextButton = new AppTappable(new CustomArrowContainer(rtl ? QStringLiteral("arrow-right") : QStringLiteral("arrow-left"),
                                                                argb(0xFF0277BF), QColor(Qt::white)),
                                       [this] { next(); }, {}, this);
    nextButton->setObjectName(QStringLiteral("arrowNext"));
    row->addWidget(prev);
    row->addWidget(nextButton);
}

// Pages count from 0, so on page 0 this does nothing. index_ itself stays as it was: with index 3,
// each call reports 2.
void ArrowsWidgets::previous()
{
    if (index_ > 0 && onChanged_)
        onChanged_(index_ - 1);
}

void ArrowsWidgets::next()
{
    // No upper bound: the screen knows its last page.
    if (onChanged_)
        onChanged_(index_ + 1);
}

// --- CustomLabeledContainer ---

QString CustomLabeledContainer::percentText(double percent)
{
    // Up to 15 significant digits without trailing zeros: 12.5 gives "12.5" and 12 gives "12",
    // which gets ".0" below.
    QString text = QString::number(percent, 'g', 15);
    // The 'g' format turns to an exponent for very small or very large numbers. 0.00001 comes out
    // as "1e-05" and is written again as "0.000010".
    if (text.contains(QLatin1Char('e')))
        text = QString::number(percent, 'f', 6);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString CustomLabeledContainer::comparisonText(double percent)
{
    const QString p = percentText(percent);
    // The Turkish sentence puts the figure after the words, so it cannot share the figure-first
    // form below.
    if (activeLanguage() == AppLanguage::Turkish)
        return QStringLiteral("Önceki aya göre %") + p + QStringLiteral("%");
    // The Turkish text can stay empty because that language has already returned above.
    return p + tx(u"% مقارنة بالشهر السابق", u"% compared to the previous month", u"");
}

CustomLabeledContainer::CustomLabeledContainer(Args args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomLabeledContainer"));
    const bool large = Responsive::isLargeScreen(parent ? parent : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    // A third of the vertical block, but at least 2 px: a block of 9 gives 3, a block of 4.5 would
    // give 1.5 and is raised to 2.
    column->setSpacing(int(std::max(2.0, SizeConfig::blockSizeVertical / 3)));
    auto *top = new QHBoxLayout;
    auto *label = new FittedLabel(args.label, reportText(ColorsManager::grayLight400(), large ? 14.0 : 12.0, 500), this);
    label->setObjectName(QStringLiteral("kpiLabel"));
    top->addWidget(label, 1);
    if (args.showIcon) {
        top->addStretch(1);
        auto *icon = ImageHelper::appSvgLabel(args.iconName, args.iconColor.value_or(ColorsManager::brandBlue()), 16, this);
        icon->setObjectName(QStringLiteral("kpiIcon"));
        top->addWidget(icon);
    }
    column->addLayout(top);
    auto *value = new FittedLabel(args.value, reportText(ColorsManager::blackLight900(), large ? 20.0 : 16.0, 700), this);
    value->setObjectName(QStringLiteral("kpiValue"));
    column->addWidget(value);
    if (args.showComparison) {
        const QColor green = argb(0xFF07BD74);
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(ImageHelper::appSvgLabel(QStringLiteral("arrow-up"), green, 14, this));
        // A missing change counts as 0 and shows as "0.0".
        auto *text = new FittedLabel(comparisonText(args.changePercent.value_or(0)), reportText(green, 10, 500), this);
        text->setObjectName(QStringLiteral("kpiComparison"));
        line->addWidget(text, 1);
        column->addLayout(line);
    }
}

namespace {
// The report box decoration over the whole of the widget.
void paintReportBox(QWidget *widget)
{
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    StyleHelper::buildBoxDecoration().paint(p, QRectF(widget->rect()), widget->layoutDirection());
}
} // namespace

void CustomLabeledContainer::paintEvent(QPaintEvent *)
{
    paintReportBox(this);
}

void ReportBoxCard::paintEvent(QPaintEvent *)
{
    paintReportBox(this);
}

namespace {

// Builds one card from a report figure, owned by parent. A missing value or icon name becomes
// empty text, and a note, when there is one, is shown as the card's tooltip.
QWidget *kpiCard(const Report &item, bool showIcon, std::optional<QColor> iconColor, bool showComparison, QWidget *parent)
{
    CustomLabeledContainer::Args a;
    a.label = item.title;
    a.value = item.value.value_or(QString());
    a.iconName = item.iconName.value_or(QString());
    a.showIcon = showIcon;
    a.iconColor = iconColor;
    a.changePercent = item.changePercent;
    a.showComparison = showComparison;
    auto *card = new CustomLabeledContainer(a, parent);
    if (item.note)
        card->setToolTip(*item.note);
    return card;
}

} // namespace

// --- CustomExplinationGrid ---

int CustomExplinationGrid::columnsFor(double windowWidth, int count)
{
    if (windowWidth >= 1000)
        return std::min(count, 6);
    if (windowWidth >= 600)
        return std::min(count, 4);
    return count >= 2 ? 2 : 1;
}

CustomExplinationGrid::CustomExplinationGrid(QList<Report> items, bool showIcons, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomExplinationGrid"));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(16);
    for (const Report &item : items)
        cards_ << kpiCard(item, showIcons, std::nullopt, false, this);
    // The window width may not be final yet at construction, so the resize and show events run
    // this again.
    relayout();
}

// Places the cards again when the column count changes. The count follows the width of the window,
// not of this widget, and is at least 1 whenever there are cards, so the division below is never
// by zero.
void CustomExplinationGrid::relayout()
{
    const int columns = cards_.isEmpty() ? 0 : std::max(1, columnsFor(Responsive::windowWidth(this), int(cards_.size())));
    // Moving the cards makes the layout run again, which can bring further resize events; an
    // unchanged count ends them here.
    if (columns == columns_)
        return;
    columns_ = columns;
    // removeWidget only takes the card out of the layout; it stays a child of this widget and is
    // added again below.
    for (QWidget *card : std::as_const(cards_))
        grid_->removeWidget(card);
    // QGridLayout keeps the stretch of columns that are no longer used. Going from 6 columns to 4,
    // columns 4 and 5 would still claim width unless reset.
    for (int c = 0; c < grid_->columnCount(); ++c)
        grid_->setColumnStretch(c, 0);
    // Fills row by row: with 4 columns, card 5 goes to row 1, column 1.
    for (int i = 0; i < cards_.size(); ++i)
        grid_->addWidget(cards_.at(i), i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        grid_->setColumnStretch(c, 1);
}

void CustomExplinationGrid::resizeEvent(QResizeEvent *event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void CustomExplinationGrid::showEvent(QShowEvent *event)
{
    relayout();
    QWidget::showEvent(event);
}

// --- ReportsRowWidget ---

ReportsRowWidget::ReportsRowWidget(QList<Report> items, bool showComparison, std::optional<bool> showIcons, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportsRowWidget"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    for (const Report &item : items)
        row->addWidget(kpiCard(item, showIcons.value_or(false), argb(0xFF07BD74), showComparison, this), 1);
}

// --- CustomDesktopLabel ---

CustomDesktopLabel::CustomDesktopLabel(QString title, bool bottomGap, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomDesktopLabel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, bottomGap ? 20 : 0);
    setTitle(title);
}

// The source is called once here for the first title, so it must not be an empty function; it is
// stored only after the delegated constructor has used it.
CustomDesktopLabel::CustomDesktopLabel(std::function<QString()> title, bool bottomGap, QWidget *parent)
    : CustomDesktopLabel(title(), bottomGap, parent)
{
    titleSource_ = std::move(title);
}

// Replaces the whole tile. Deleting the old one also takes it out of the layout, so the new one
// ends up in the same place.
void CustomDesktopLabel::setTitle(const QString &title)
{
    delete tile_;
    tile_ = new CustomListTile(title, nullptr, QColor(), 20, 700, this);
    layout()->addWidget(tile_);
}

void CustomDesktopLabel::changeEvent(QEvent *event)
{
    // Only a title given as a function can be asked for again in the new language; one given as
    // plain text stays as it is.
    if (event->type() == QEvent::LanguageChange && titleSource_)
        setTitle(titleSource_());
    QWidget::changeEvent(event);
}

// --- CustomLabeledOneSelectDropItem ---

CustomLabeledOneSelectDropItem::CustomLabeledOneSelectDropItem(QStringList items, QString label, QString value,
                                                               std::function<void(const QString &)> onChanged, double bottomGap,
                                                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomLabeledOneSelectDropItem"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, int(ScreenUtil::h(bottomGap)));
    column->setSpacing(int(ScreenUtil::h(8)));
    auto *caption = new QLabel(label, this);
    StyleHelper::textAddsScreenStyle().applyTo(caption);
    column->addWidget(caption);
    CustomOneSelectDropdown::Options o;
    o.iconColor = ColorsManager::brandBlue();
    o.iconSize = 18;
    o.fontSize = 14;
    o.hint = value;
    auto *drop = new CustomOneSelectDropdown(std::move(onChanged), std::move(items), value, o, this);
    drop->setObjectName(QStringLiteral("labeledDropdown"));
    column->addWidget(drop);
}

// --- CustomReportMovementLowerSection ---

int CustomReportMovementLowerSection::tableHeightFor(double windowHeight)
{
    return int(std::clamp(windowHeight - 260, 260.0, 600.0));
}

// Takes the most explicit count available: a given total of 120 wins over the 20 rows of the
// loaded page, then comes the row source's count, then the number of rows. The final 1 matches the
// single fallback row the table shows when it has neither.
int CustomReportMovementLowerSection::paginationTotal(const Args &args)
{
    if (args.totalCount)
        return *args.totalCount;
    if (args.rowSource)
        return args.rowSource->count;
    if (args.rows)
        return int(args.rows->size());
    return 1;
}

// Adds the parts from top to bottom, so the order of the calls is the order on screen. Desktop or
// narrow is decided once here and settles the search bar, the table height and the kind of paging.
CustomReportMovementLowerSection::CustomReportMovementLowerSection(Args args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomReportMovementLowerSection"));
    const QWidget *context = parent ? parent : this;
    const bool desktop = Responsive::isDesktop(context);
    // Must come before the block sizes are read, as they are static values worked out from this
    // context.
    SizeConfig::init(context);
    // The fraction is dropped before multiplying: a block of 7.9 counts as 7, so a divider of 4
    // blocks is 28 px.
    const int block = int(SizeConfig::blockSizeVertical);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(0);

    CustomReportHeader::Args h;
    h.title = args.title;
    h.showFilter = true;
    h.onFilterTap = args.onFilterTap;
    h.columns = args.columns;
    h.selectedColumns = args.selectedColumns;
    h.onColumnsChanged = args.onColumnsChanged;
    h.onExport = args.onExport;
    h.confirmExport = args.confirmExport;
    h.showExport = args.showExport;
    header_ = new CustomReportHeader(h, this);
    column->addWidget(header_);
    column->addWidget(new CustomDivider(4 * block, this));

    // A toolbar from the caller replaces the built-in search and page-size controls on every
    // screen size, and setParent makes this section its owner.
    if (args.toolbar) {
        args.toolbar->setParent(this);
        column->addWidget(args.toolbar);
        column->addWidget(new CustomDivider(4 * block, this));
    } else if (desktop) {
        QWidget *bar = nullptr;
        if (args.onSearchChanged) {
            SearchHeader::Args s;
            s.hint = args.searchHint.value_or(QString());
            s.pageSize = args.pageSize;
            s.onPageSize = args.onPageSizeChanged;
            auto *search = new SearchHeader(s, this);
            // The text is set before the signal is connected, so restoring a search does not
            // report it as a new one.
            search->field()->setText(args.searchText);
            connect(search->field(), &QLineEdit::textChanged, this, args.onSearchChanged);
            // The search header already carries the page-size choice, so the separate picker is
            // needed only without a search.
            bar = search;
        } else if (args.onPageSizeChanged) {
            auto *picker = new DesktopDropdownWrapper(QString::number(args.pageSize), args.onPageSizeChanged,
                                                      int(15 * SizeConfig::blockSizeHorizontal), false, this);
            bar = picker;
        }
        // With neither callback there is no bar, and its divider is left out too, so no double gap
        // appears.
        if (bar) {
            bar->setObjectName(QStringLiteral("lowerSectionBar"));
            column->addWidget(bar);
            column->addWidget(new CustomDivider(4 * block, this));
        }
    } else if (args.searchHint && args.onSearchChanged) {
        MyTextField::Args f;
        f.hintText = *args.searchHint;
        f.onChanged = args.onSearchChanged;
        auto *field = new MyTextField(f, this);
        field->setText(args.searchText);
        field->setObjectName(QStringLiteral("lowerSectionSearch"));
        column->addWidget(field);
        column->addWidget(new CustomDivider(4 * block, this));
    }

    TableSection::Args t;
    t.mobileLabelFlex = args.labelFlex.value_or(2);
    t.mobileValueFlex = args.valueFlex.value_or(2);
    t.mobileExtraFlex = args.trailingFlex.value_or(0.5);
    // The same selection goes to the header above, so the export starts from the columns the table
    // shows.
    t.table.visibleLabels = args.selectedColumns;
    t.table.cellWidgets = args.cellWidgets;
    t.table.hideCheckboxes = args.hideSelection;
    t.table.onRowTap = args.onRowTap;
    t.table.isRowEmphasized = args.isRowEmphasized;
    t.table.sortable = args.sortable;
    // On desktop the table keeps a fixed height and its body scrolls inside it.
    const int height = tableHeightFor(context->window()->height());
    if (desktop)
        t.table.maxHeight = height;
    // A row source takes precedence over given rows. The fallback row stands in only when no row
    // list was given at all; an empty list stays an empty table.
    if (args.rowSource)
        table_ = new TableSection(*args.rowSource, t, this);
    else
        table_ = new TableSection(args.rows.value_or(TableRows{args.fallbackRow}), t, this);
    table_->setObjectName(QStringLiteral("lowerSectionTable"));
    // The widget gets the same height as the table's limit, so the pager stays in place however
    // few rows there are.
    if (desktop)
        table_->setFixedHeight(height);
    column->addWidget(table_);
    if (desktop) {
        column->addSpacing(5 * block);
        PaginationBar::Args pa;
        pa.totalItems = paginationTotal(args);
        pa.pageSize = args.pageSize;
        pa.currentPage = args.currentPage;
        pa.onPageChanged = args.onPageChanged;
        pagination_ = new PaginationBar(pa, this);
        pagination_->setObjectName(QStringLiteral("lowerSectionPager"));
        column->addWidget(pagination_);
    } else {
        // The arrows receive only the current page, not a total, so the total is worked out for
        // the desktop pager alone.
        auto *arrows = new ArrowsWidgets(args.currentPage, args.onPageChanged, this);
        column->addWidget(arrows);
    }
    // The layout's bottom margin is 0, so this spacing forms the lower edge: with a block of 7, 28
    // px on desktop and 21 px otherwise.
    column->addSpacing((desktop ? 4 : 3) * block);
}

void CustomReportMovementLowerSection::paintEvent(QPaintEvent *)
{
    paintReportBox(this);
}
