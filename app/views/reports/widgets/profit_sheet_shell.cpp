/*
 * Builds the parts of a profit sheet, from its pills and header to its scrolling body, and opens a
 * finished sheet as a dialog or a bottom sheet. showProfitSheet gives AppSheet a builder that is
 * told which form the sheet takes, so the same content can be framed for either. On a narrow
 * window the shell sets its own height as a share of the window's and follows its resizing through
 * an event filter; on desktop it leaves the height to its scroll area.
 */
#include "views/reports/widgets/profit_sheet_shell.h"

#include "core/helper/currency_helper.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_sheet.h"
#include "views/reports/widgets/profit_derivation.h"
#include "views/reports/widgets/profit_view_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

QString formatReportMoney(double amount)
{
    return CurrencyHelper::formatAmount(amount);
}

ProfitPill::ProfitPill(QString text, QColor color, std::optional<QString> icon, double pixelSize, QMargins padding,
                       QWidget *parent)
    : QWidget(parent), text_(std::move(text)), color_(color), hasIcon_(icon.has_value())
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(4);
    if (icon) {
        auto *i = ImageHelper::appSvgLabel(*icon, color_, 12, this);
        i->setObjectName(QStringLiteral("pillIcon"));
        row->addWidget(i);
    }
    auto *label = new QLabel(text_, this);
    label->setObjectName(QStringLiteral("pillText"));
    QFont f = label->font();
    // Half sizes round up: the margin chip's 10.5 gives 11 pixels and its 11.5 gives 12.
    f.setPixelSize(int(std::lround(pixelSize)));
    f.setBold(true);
    label->setFont(f);
    setLabelColor(label, color_);
    row->addWidget(label);
    // Keeps the pill at the size of its content where a row with spare width would stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ProfitPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = color_;
    tint.setAlphaF(0.12);
    QPainterPath path;
    const QRectF r = QRectF(rect());
    // Half the height as radius makes both ends half circles; in floating point an odd height such
    // as 19 gives 9.5.
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, tint);
}

ProfitSheetBadge::ProfitSheetBadge(Look look, QWidget *parent)
    : ProfitPill(std::move(look.label), look.color, std::move(look.icon), 11, QMargins(8, 3, 8, 3), parent)
{
    setObjectName(QStringLiteral("profitSheetBadge"));
}

QString ProfitMarginChip::chipText(double marginPercent, const std::optional<QString> &label)
{
    // Static, as the constructor needs the text for its base class before the chip exists. The
    // label Net with 12.34 gives "Net 12.3%"; a margin that is not finite gives the dash.
    const QString margin = formatMarginPercent(marginPercent);
    return label ? *label + QLatin1Char(' ') + margin : margin;
}

QColor ProfitMarginChip::chipColor(double marginPercent) { return marginPercent >= 0 ? profitGreen() : profitRed(); }

ProfitMarginChip::ProfitMarginChip(double marginPercent, std::optional<QString> label, bool compact, QWidget *parent)
    : ProfitPill(chipText(marginPercent, label), chipColor(marginPercent), std::nullopt, compact ? 10.5 : 11.5,
                 compact ? QMargins(7, 2, 7, 2) : QMargins(10, 4, 10, 4), parent)
{
    setObjectName(QStringLiteral("profitMarginChip"));
}

ProfitSheetShell::ProfitSheetShell(Args args, QWidget *parent)
    : QWidget(parent), heightFactor_(args.heightFactor), desktop_(args.desktop)
{
    setObjectName(QStringLiteral("profitSheetShell"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, desktop_ ? 16 : 10, 0, 0);
    column->setSpacing(0);
    if (!desktop_) {
        auto *handle = new QWidget(this);
        handle->setObjectName(QStringLiteral("profitSheetHandle"));
        handle->setFixedSize(44, 4);
        // A plain widget paints no background by itself; this fills it with the Window colour set
        // below.
        handle->setAutoFillBackground(true);
        QPalette hp = handle->palette();
        hp.setColor(QPalette::Window, profitMutedText());
        handle->setPalette(hp);
        column->addWidget(handle, 0, Qt::AlignHCenter);
        column->addSpacing(10);
    }

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 0, 12, 12);
    header->setSpacing(12);
    auto *tile = new QLabel(this);
    tile->setObjectName(QStringLiteral("profitSheetIcon"));
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(ImageHelper::appSvgImage(args.icon, profitAccent(), 18, 18));
    QColor tint = profitAccent();
    tint.setAlphaF(0.10);
    // HexArgb keeps the alpha in the colour's name; the default form drops it and would give a
    // solid tile.
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tint.name(QColor::HexArgb)));
    header->addWidget(tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *title = elidedLabel(args.title, desktop_ ? 17 : 16, QFont::Bold, this, profitMainText());
    title->setObjectName(QStringLiteral("profitSheetTitle"));
    // The title may shrink, and the stretch at the end of the row takes the spare width, so the
    // badge stands right after a short title.
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    titleRow->addWidget(title);
    if (args.badge)
        titleRow->addWidget(new ProfitSheetBadge(*args.badge, this));
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    if (args.subtitle) {
        auto *subtitle = profitLabel(*args.subtitle, 12, QFont::Normal, this, profitMutedText());
        subtitle->setObjectName(QStringLiteral("profitSheetSubtitle"));
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }
    header->addLayout(texts, 1);
    header->addWidget(AppSheet::closeButton(tx(u"إغلاق", u"Close", u"Kapat"), this), 0, Qt::AlignTop);
    column->addLayout(header);

    // Made without a parent: the scroll area takes it over below, and its layout makes each widget
    // of args.children a child of it.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("profitSheetBody"));
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(20, 4, 20, 20);
    body->setSpacing(0);
    for (QWidget *child : args.children)
        body->addWidget(child);
    body->addStretch(1);
    scroll_ = profitSheetScroll(content, desktop_, this);
    scroll_->setObjectName(QStringLiteral("profitSheetScroll"));
    column->addWidget(scroll_, 1);
}

QScrollArea *profitSheetScroll(QWidget *content, bool desktop, QWidget *parent)
{
    QScrollArea *scroll = nullptr;
    if (desktop) {
        scroll = new SheetScrollArea(content, parent);
    } else {
        scroll = new QScrollArea(parent);
        scroll->setWidget(content);
        // The content follows the viewport's width, so word-wrapped texts wrap instead of running
        // out at the side, where there is no scroll bar to reach them.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
    }
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

void ProfitSheetShell::fitHeight()
{
    // A shell that is its own window would take a share of its own height and shrink again with
    // each resize. Inside a window 800 high, a factor of 0.82 gives 656.
    if (desktop_ || !window() || window() == this)
        return;
    setFixedHeight(int(std::lround(window()->height() * heightFactor_)));
}

void ProfitSheetShell::showEvent(QShowEvent *event)
{
    if (!desktop_ && window() != this) {
        // The window is known once the shell has been placed in it, hence here and not in the
        // constructor. Showing again does not double the filter, as Qt keeps one entry per filter
        // object.
        window()->installEventFilter(this);
        fitHeight();
    }
    QWidget::showEvent(event);
}

bool ProfitSheetShell::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes of a window the shell has since left are ignored. The base class's answer is
    // returned, so the window still handles its own event.
    if (watched == window() && event->type() == QEvent::Resize)
        fitHeight();
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> showProfitSheet(QWidget *context, ProfitSheetBuilder sheet)
{
    AppSheet::Options options;
    options.maxWidth = 680;
    options.maxHeight = 760;
    options.cornerRadius = 24;
    // The flag from AppSheet is true for a bottom sheet, while the builder expects true for
    // desktop, hence the negation.
    AppSheet::SheetBuilder builder = [sheet = std::move(sheet)](bool inSheet) { return sheet(!inSheet); };
    co_await AppSheet::show(context, std::move(builder), std::move(options));
}
