/*
 * Builds the bar above the point of sale: navigation buttons, a wallet button whose tooltip
 * carries the money figures, and a menu of tab actions. build() creates the widgets once,
 * arrange() sizes them and draws their icons for the screen class, and retranslate() writes the
 * title and tooltips. The opening, the summary bus, the watch on money rows and the return from
 * the variance screen all lead to _loadFinancialSummary(), where a counter tells overlapping loads
 * apart. The widgets must exist before the first load, because a finished load writes to them.
 */
#include "views/pos/widgets/pos_header_section.h"

#include "core/helper/financial_summary_bus.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/routers/navigation_routes.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/btn_widget.h"
#include "core/widgets/modal_layer.h"
#include "services/pos/pos_financial_summary_service.h"
#include "views/invoices/invoice_history_screen.h"
#include "views/pos/screens/refund_pos_screen.h"
#include "views/pos/widgets/daily_financial_matrix.h"

#include <syncdb/database.h>

#include <QBoxLayout>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <cmath>

namespace {
// Multiplies the given alpha by the colour's own. An opaque accent with 0.12 gives 0.12, while a
// colour that already carries 0.35 keeps about 0.35 with the default factor of 1.
QString rgba(const QColor &c, double alpha = 1.0)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha * c.alphaF());
}

QString copyLabel() { return tx(u"نسخ التبويب إلى آخر", u"Copy tab to another", u"Sekmeyi başka sekmeye kopyala"); }
QString deleteCurrentLabel() { return tx(u"حذف التاب الحالي", u"Delete current tab", u"Geçerli sekmeyi sil"); }
QString deleteAllLabel() { return tx(u"حذف كل البيانات", u"Delete all data", u"Tüm verileri sil"); }
QString quickActionsLabel() { return tx(u"إجراءات سريعة", u"Quick actions", u"Hızlı işlemler"); }
} // namespace

PosHeaderSection::PosHeaderSection(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("PosHeaderSection"));
    build();
    // Opening: load, then the counter listener, then the live query subscription.
    startDetached(_loadFinancialSummary(), this);
    connect(&FinancialSummaryBus::tick(), &ObservableBase::changed, this,
            [this] { startDetached(_loadFinancialSummary(), this); });
    _subscribeFinanceWatch();
}

PosHeaderSection::~PosHeaderSection() = default;

QColor PosHeaderSection::primary() const
{
    return args_.primary.value_or(QColor::fromRgba(0xFF0277BF));
}

// A colour given by the caller wins over the theme; the fallback follows dark mode at the time of
// the call.
QColor PosHeaderSection::secondary() const
{
    if (args_.secondary)
        return *args_.secondary;
    return isDarkMode() ? QColor::fromRgba(0xFF181D25) : QColor(Qt::white);
}

// A failed subscription is logged and leaves the header usable, since the opening load and the bus
// still refresh the figures. The early return keeps connect() away from a watch that was not
// obtained.
void PosHeaderSection::_subscribeFinanceWatch()
{
    try {
        watch_ = PosFinancialSummaryService::watchMoneyRows(this);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("⚠️ finance summary watch subscribe failed: ") + QString::fromUtf8(error.what());
        return;
    }
    connect(watch_, &syncdb::Watch::results, this, [this] { startDetached(_loadFinancialSummary(), this); });
    connect(watch_, &syncdb::Watch::error, this, [](const QString &message) {
        qWarning().noquote() << QStringLiteral("⚠️ finance summary watch error: ") + message;
    });
}

QCoro::Task<void> PosHeaderSection::_loadFinancialSummary()
{
    // Without an organization there is nothing to load. Returning before the counter is raised
    // leaves a load already under way valid.
    const QString organizationId = currentOrganizationIdFromCache().value_or(QString());
    if (organizationId.isEmpty())
        co_return;
    // The header can be destroyed while the load is awaited, so the guard is taken before the
    // suspension and tested before a member is read after it.
    QPointer<PosHeaderSection> self(this);
    // Loads 3 and 4 may overlap: once 4 has started, a late 3 finds the counter at 4 and drops its
    // result. A load that fails has raised the counter too, so older results are still dropped and
    // the figures already shown stay.
    const int generation = ++generation_;
    const OwnFiguresScope scope =
        OwnFiguresScope::current(SessionContext::roleGrants(OwnFiguresScope::kPermission), SessionContext::actingUserId());
    PosFinancialSummaryService service;
    PosFinancialSummaryService::Summary summary;
    try {
        summary = co_await service.loadSummary(organizationId, scope, PosFinancialSummaryService::todayWindow(Clock::now()));
    } catch (const std::exception &error) {
        // This branch touches no member after the suspension, so it needs no test of self.
        qWarning().noquote() << QStringLiteral("❌ Error loading financial summary: ") + QString::fromUtf8(error.what());
        co_return;
    }
    // The latest request wins: an older load finishing late does not replace newer figures.
    if (!self || generation != generation_)
        co_return;
    bank_ = _formatNumber(summary.bank);
    cash_ = _formatNumber(summary.cash);
    receivables_ = _formatNumber(summary.receivables);
    // The figures are visible only inside the finance tooltip, so the texts have to be written
    // again.
    retranslate();
}

QString PosHeaderSection::_formatNumber(double value)
{
    // An infinite value equals its own floor; isfinite() keeps it away from the integer cast.
    const bool whole = value == std::floor(value) && std::isfinite(value);
    const QString text = whole ? QString::number(qint64(value)) : QString::number(value, 'f', 2);
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = negative ? text.mid(1) : text;
    QString fraction;
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        fraction = digits.mid(dot);
        digits.truncate(dot);
    }
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in where the number of digits left is a multiple of three: for 1234567 at i
        // = 1 and i = 4, giving 1,234,567. The test i > 0 prevents a leading comma for 123.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits[i];
    }
    // Rounding can leave a negative zero: -0.001 becomes "-0.00", which holds no digit from 1 to
    // 9, so it is shown as "0.00".
    const bool zero = !(digits + fraction).contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (negative && !zero)
        grouped.prepend(QLatin1Char('-'));
    return grouped + fraction;
}

// Joins the strings kept from the last successful load, so a language change can write the tooltip
// again without a new query.
QString PosHeaderSection::financeTooltip() const
{
    return tx(u"السجل المالي", u"Financial record", u"Mali kayıt") + QLatin1Char('\n') + tx(u"بنكي", u"Bank", u"Banka")
           + QStringLiteral(": ") + bank_ + QStringLiteral(" · ") + tx(u"نقداً", u"Cash", u"Nakit") + QStringLiteral(": ")
           + cash_ + QStringLiteral(" · ") + tx(u"ديون", u"Receivables", u"Alacaklar") + QStringLiteral(": ") + receivables_;
}

// Copying and deleting the current tab need data in that tab, while deleting everything needs data
// in at least one. With data in another tab alone, the list holds just the delete-all entry. The
// flag after the callback says whether the action closes the menu itself, which is so for
// delete-all only.
QList<_PosMenuAction> PosHeaderSection::menuActions() const
{
    QList<_PosMenuAction> out;
    if (args_.currentTabHasData) {
        out.append({QStringLiteral("copy"), QColor::fromRgba(0xFF6C63FF), copyLabel(), args_.onCopyCurrentTab, false,
                    QStringLiteral("pos_menu_copy")});
        out.append({QStringLiteral("backspace"), QColor::fromRgba(0xFFF97316), deleteCurrentLabel(), args_.onClearCurrentTab,
                    false, QStringLiteral("pos_menu_delete_current")});
    }
    if (args_.anyTabHasData)
        out.append({QStringLiteral("sweep"), QColor::fromRgba(0xFFF75555), deleteAllLabel(), args_.onClearAllTabs, true,
                    QStringLiteral("pos_menu_delete_all")});
    return out;
}

// The entries are taken from the tab flags at the moment of opening, and an empty list opens no
// menu.
void PosHeaderSection::_showPosActionsMenu()
{
    const QList<_PosMenuAction> entries = menuActions();
    if (entries.isEmpty())
        return;
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("pos_actions_menu"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#pos_actions_menu { background: %1; border-radius: 16px; }")
                            .arg(rgba(isDarkMode() ? QColor::fromRgba(0xFF181D25) : QColor(Qt::white))));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 10);
    auto *title = new QLabel(quickActionsLabel(), card);
    QFont f = title->font();
    f.setPixelSize(16);
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(ColorsManager::grayLight300())));
    column->addWidget(divider);
    for (const _PosMenuAction &entry : entries) {
        auto *row = new QPushButton(card);
        row->setObjectName(entry.name);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 4, 4, 4);
        auto *box = new QLabel(row);
        box->setFixedSize(42, 42);
        box->setAlignment(Qt::AlignCenter);
        box->setPixmap(ImageHelper::appSvgImage(entry.icon, entry.accent, 22, 22));
        box->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 10px;")
                               .arg(rgba(entry.accent, 0.12), rgba(entry.accent, 0.30)));
        line->addWidget(box);
        auto *label = new QLabel(entry.label, row);
        QFont lf = label->font();
        lf.setPixelSize(15);
        label->setFont(lf);
        line->addWidget(label, 1);
        row->setMinimumHeight(52);
        // The callback and the flag are copied, since the list of entries ends with this function
        // while the menu stays open.
        const std::function<void()> action = entry.action;
        const bool closesItself = entry.closesMenuItself;
        connect(row, &QPushButton::clicked, row, [row, action, closesItself] {
            // The menu is told to close before the action runs, unless the action takes care of
            // that itself.
            if (!closesItself)
                ModalLayer::close(row);
            if (action)
                action();
        });
        column->addWidget(row);
    }
    ModalLayer::Options options;
    options.maxWidth = 420;
    options.margins = QMargins(16, 24, 16, 24);
    // The card and options are passed as arguments because a coroutine keeps its parameters in its
    // own frame. Captures would belong to the temporary lambda, which is gone once this statement
    // ends.
    startDetached([](QWidget *context, QWidget *c, ModalLayer::Options o) -> QCoro::Task<void> {
        co_await ModalLayer::open(context, c, o);
    }(this, card, options), this);
}

// Waits for the navigation to complete and then loads the figures again, unless the header was
// destroyed in the meantime.
QCoro::Task<void> PosHeaderSection::_openVarianceFlow()
{
    QPointer<PosHeaderSection> self(this);
    co_await NavigationRoutes::jumpByRouteName(QStringLiteral("/cashbox_jard_screen"));
    if (self)
        co_await self->_loadFinancialSummary();
}

// Returns a button that has no picture yet: the icon's name and colour are stored as properties,
// from which arrange() draws it at the size of the current layout. An empty callback is accepted
// and makes the tap do nothing.
QWidget *PosHeaderSection::toolButton(const QString &name, const QString &icon, QColor iconColor, QColor background,
                                      QColor outline, std::function<void()> onTap)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("iconName", icon);
    button->setProperty("iconColor", iconColor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 10px; }")
                              .arg(rgba(background), rgba(outline)));
    connect(button, &QToolButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return button;
}

void PosHeaderSection::build()
{
    outer_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("pos_header_title"));
    QFont f = title_->font();
    f.setBold(true);
    f.setPixelSize(18);
    title_->setFont(f);
    row_ = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row_);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    navGroup_ = new QHBoxLayout;
    toolGroup_ = new QHBoxLayout;
    rowLayout->addLayout(navGroup_);
    rowLayout->addStretch(1);
    rowLayout->addLayout(toolGroup_);

    // Refund mode offers the way back in place of the refund, history, finance and variance
    // buttons. finance_ and variance_ then stay null, which is why retranslate() checks them.
    if (args_.refund) {
        auto *back = new QToolButton(row_);
        back->setObjectName(QStringLiteral("pos_header_back"));
        back->setProperty("iconName", QStringLiteral("arrow-back"));
        back->setProperty("iconColor", secondary());
        back->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 10px; }").arg(rgba(primary())));
        connect(back, &QToolButton::clicked, this, [] { AppNavigator::pop(QVariant()); });
        navGroup_->addWidget(back);
    } else {
        BtnWidget::Args exportArgs;
        exportArgs.icon = QStringLiteral("export");
        exportArgs.iconColor = secondary();
        exportArgs.borderColor = primary();
        exportArgs.background = primary();
        exportArgs.onTap = [] { AppNavigator::push(QStringLiteral("RefundPosScreen"), new RefundPosScreen()); };
        auto *toRefund = new BtnWidget(exportArgs, row_);
        toRefund->setObjectName(QStringLiteral("pos_header_refund"));
        navGroup_->addWidget(toRefund);
        // The history button takes over the colours of the refund button; the icon and the tap are
        // replaced.
        BtnWidget::Args timeArgs = exportArgs;
        timeArgs.icon = QStringLiteral("time");
        timeArgs.onTap = [] { AppNavigator::push(QStringLiteral("InvoiceHistoryScreen"), new InvoiceHistoryScreen()); };
        auto *toHistory = new BtnWidget(timeArgs, row_);
        toHistory->setObjectName(QStringLiteral("pos_header_history"));
        navGroup_->addWidget(toHistory);

        const QColor blue = QColor::fromRgba(0xFF0277BF);
        finance_ = toolButton(QStringLiteral("pos_header_finance"), QStringLiteral("wallet"), blue, ColorsManager::white(), blue,
                              [this] { startDetached(showDailyFinancialMatrix(this), this); });
        toolGroup_->addWidget(finance_);
        // The permission is read while the header is built, so a later change of role does not add
        // or remove the button on this header.
        if (SessionContext::roleGrants(QStringLiteral("cashbox_variance"))) {
            const QColor green = isDarkMode() ? QColor::fromRgba(0xFF9DD37A) : QColor::fromRgba(0xFF49680C);
            QColor tint = green, line = green;
            tint.setAlphaF(0.12);
            line.setAlphaF(0.35);
            variance_ = toolButton(QStringLiteral("pos_header_variance"), QStringLiteral("scale"), green, tint, line,
                                   [this] { startDetached(_openVarianceFlow(), this); });
            toolGroup_->addWidget(variance_);
        }
    }
    const QColor blue = QColor::fromRgba(0xFF0277BF);
    actions_ = toolButton(QStringLiteral("pos_header_actions"), QStringLiteral("more"), blue, ColorsManager::white(), blue,
                          [this] { _showPosActionsMenu(); });
    toolGroup_->addWidget(actions_);
    outer_->addWidget(title_);
    outer_->addWidget(row_, 1);
    // Set once the layout, the title and the actions button exist, because changeEvent() and
    // resizeEvent() use them and can be called earlier. arrange() comes after the last button so
    // that it reaches all of them.
    built_ = true;
    arrange();
    retranslate();
}

// Runs at the end of build() and again when the screen class changes. Buttons measure 44 or 36
// pixels with icons half as large, 22 or 18, and the pictures are drawn anew at that size instead
// of being scaled.
void PosHeaderSection::arrange()
{
    desktop_ = Responsive::isDesktop(this);
    const int side = desktop_ ? 44 : 36;
    for (QToolButton *button : findChildren<QToolButton *>()) {
        button->setFixedSize(side, side);
        const int iconSize = side / 2;
        button->setIconSize(QSize(iconSize, iconSize));
        button->setIcon(QIcon(ImageHelper::appSvgImage(button->property("iconName").toString(),
                                                       button->property("iconColor").value<QColor>(), iconSize, iconSize)));
    }
    outer_->setDirection(desktop_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    outer_->setContentsMargins(desktop_ ? 0 : 16, 0, desktop_ ? 0 : 16, 0);
    actions_->setVisible(_hasAnyMenuAction());
}

// Takes new flags from the owner and shows or hides the actions button at once. A menu already
// open keeps the entries it was built with; the next opening reads the new flags.
void PosHeaderSection::setTabFlags(bool anyTabHasData, bool currentTabHasData)
{
    args_.anyTabHasData = anyTabHasData;
    args_.currentTabHasData = currentTabHasData;
    if (actions_)
        actions_->setVisible(_hasAnyMenuAction());
}

void PosHeaderSection::retranslate()
{
    title_->setText(args_.refund ? tx(u"مردود بيع", u"Sales Return", u"Satış İadesi")
                                 : tx(u"نقطة بيع", u"Point of Sale", u"Satış Noktası"));
    if (finance_)
        finance_->setToolTip(financeTooltip());
    if (variance_)
        variance_->setToolTip(tx(u"تسجيل فائض / عجز", u"Record Over / Short", u"Fazla / Açık Kaydı"));
    actions_->setToolTip(quickActionsLabel());
}

void PosHeaderSection::changeEvent(QEvent *event)
{
    // Only the texts are renewed here; an open actions menu keeps the language it was built in.
    if (event->type() == QEvent::LanguageChange && built_)
        retranslate();
    QWidget::changeEvent(event);
}

void PosHeaderSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Comparing with the stored class skips the redrawing of icons for resize steps that stay on
    // one side of the desktop limit.
    if (built_ && Responsive::isDesktop(this) != desktop_)
        arrange();
}
