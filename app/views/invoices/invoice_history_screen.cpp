#include "views/invoices/invoice_history_screen.h"

#include "core/helper/currency_helper.h"
#include "views/reports/widgets/export_notice.h"

#include "core/helper/image_helper.h"

#include "bindings/registry.h"
#include "controllers/invoices/invoice_history_controller.h"
#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/styles/theme_manager.h"
#include "core/utils/display_number.h"
#include "core/utils/detach.h"
#include "core/utils/payment_method_match.h"
#include "core/utils/responsive.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/measured_once.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/period_date_field.h"
#include "core/widgets/quiet_updates.h"
#include "models/upload/pending_upload_invoices.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/money/transactions_service.h"
#include "services/pos/invoice_actions_queries.h"
#include "services/pos/invoice_history_service.h"
#include "services/pos/pos_order_service.h"
#include "services/pos_invoice_report.h"
#include "services/report_export_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/invoices/invoice_detail_sheet.h"
#include "views/payment/widgets/bank_balances_dialog.h"
#include "views/pos/screens/point_of_sales_screen.h"
#include "views/pos/screens/refund_pos_screen.h"
#include "views/pos/widgets/invoice_filters_sheet.h"
#include "views/shell/desktop_layout.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

const QColor kGreen = QColor::fromRgba(0xFF07BD74);
const QColor kRed = QColor::fromRgba(0xFFF75555);
const QColor kOrange = QColor::fromRgba(0xFFF59E0B);

QColor primaryColor()
{
    return (isDarkMode() ? ThemeManager::getDarkThemeData() : ThemeManager::getThemeData()).primary;
}

// The cards take their colours from palettes (putTextColor) and paint their own frames: a style
// sheet per label, pill and button would cost a parse and a polish each, for thirty cards at a time.
// The texts every card repeats (its symbols, pills and buttons) are measured once a process.

// A label whose text repeats from card to card.
class RepeatedLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override
    {
        return measuredOnce('h', 0, text(), font(), contentsMargins(), wordWrap(), [this] { return QLabel::sizeHint(); });
    }
    QSize minimumSizeHint() const override
    {
        return measuredOnce('m', 0, text(), font(), contentsMargins(), wordWrap(), [this] { return QLabel::minimumSizeHint(); });
    }
};

QLabel *label(const QString &text, int px, bool bold, const QColor &color, QWidget *parent, const QString &name = {},
              bool repeated = false)
{
    auto *l = repeated ? new RepeatedLabel(text, parent) : new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    if (color.isValid())
        putTextColor(l, color);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// A label on a rounded tint of its own colour.
class PillLabel : public RepeatedLabel {
public:
    PillLabel(const QString &text, const QColor &color, QWidget *parent) : RepeatedLabel(text, parent), tint_(color)
    {
        tint_.setAlphaF(0.12);
        setContentsMargins(8, 2, 8, 2);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tint_);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.end();
        QLabel::paintEvent(event);
    }

private:
    QColor tint_;
};

QWidget *pill(const QString &text, const QColor &color, QWidget *parent, const QString &name)
{
    auto *l = new PillLabel(text, color, parent);
    QFont f = l->font();
    f.setPixelSize(11);
    f.setBold(true);
    l->setFont(f);
    putTextColor(l, color);
    l->setObjectName(name);
    return l;
}

// The card's rounded frame: a 1.5-pixel border over its background.
class CardFrame : public QFrame {
public:
    CardFrame(const QColor &border, const QColor &background) : border_(border), background_(background) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(border_, 1.5));
        p.setBrush(background_.isValid() ? QBrush(background_) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    }

private:
    QColor border_, background_;
};

// A flat button outlined in its text colour.
class OutlineButton : public QPushButton {
public:
    OutlineButton(const QString &text, const QColor &color, QWidget *parent) : QPushButton(text, parent), color_(color)
    {
        putTextColor(this, color);
    }
    QSize sizeHint() const override
    {
        return measuredOnce('b', 0, text(), font(), {}, false, [this] {
            const QFontMetrics fm(font());
            return QSize(fm.horizontalAdvance(text()) + 22, fm.height() + 8);
        });
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color_, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor color_;
};

// An icon of the set, drawn at the given size in the colour.
QLabel *iconLabel(const QString &icon, int px, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("icon_") + icon);
    l->setPixmap(ImageHelper::appSvgImage(icon, color, px, px));
    l->setFixedSize(px, px);
    return l;
}

// _infoChip: a 14-pixel icon and a 12-pixel text in the secondary text colour.
QWidget *infoChip(const QString &icon, const QString &text, QWidget *parent, const QString &name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(iconLabel(icon, 14, ColorsManager::grayLight500(), w));
    row->addWidget(label(text, 12, false, ColorsManager::grayLight500(), w, QStringLiteral("text")));
    return w;
}

// An amount as every screen writes it: two decimals and the pharmacy's currency symbol.
QString totalText(const QVariant &total)
{
    return CurrencyHelper::formatAmount(RowValues::toDouble(total));
}

int intOf(const QVariant &v)
{
    return int(RowValues::toDouble(v));
}

// The modal loading indicator of resell and return: a tap outside does not close it.
QPointer<ModalLayer> showLoading(QWidget *context)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("invoiceActionLoading"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(24, 24, 24, 24);
    row->addWidget(new CustomLoadingWidget(40, QColor(), card));
    ModalLayer::Options options;
    options.barrierDismissible = false;
    options.escapeDismisses = false;
    options.maxWidth = 120;
    startDetached([](QWidget *ctx, QWidget *c, ModalLayer::Options o) -> QCoro::Task<void> {
        co_await ModalLayer::open(ctx, c, o);
    }(context, card, options));
    return ModalLayer::of(card);
}

void closeLoading(QPointer<ModalLayer> &layer)
{
    if (layer)
        layer->finish();
    layer = nullptr;
}

QString organizationId()
{
    return currentOrganizationIdFromCache().value_or(QString());
}

QString noItemsTitle()
{
    return tx(u"تنبيه", u"alert", u"uyarı");
}

QString noItemsMessage()
{
    return tx(u"لا توجد أصناف في هذه الفاتورة", u"There are no items in this invoice", u"Bu faturada hiçbir öğe yok");
}

void showDownloadFailure(const QString &error)
{
    startDetached(AppSnackBar::danger(tx(u"خطأ", u"mistake", u"hata"),
                                      tx(u"فشل في تحميل بيانات الفاتورة", u"Failed to download invoice data",
                                         u"Fatura verileri indirilemedi") +
                                          QStringLiteral(": ") + error));
}

} // namespace

QHash<QDate, double> invoiceDayTotals(const QList<QVariantMap> &rows)
{
    return InvoiceHistoryService::dayTotalsOf(rows);
}

QString InvoiceHistoryScreen::_shortId(const QString &id)
{
    // A sale has no number of its own: its id is shown in the short form every report shows it in.
    const QString shown = DisplayNumber::of(id);
    return shown.size() > 16 ? shown.left(16) + QStringLiteral("...") : shown;
}

QString InvoiceHistoryScreen::_formatDate(const std::optional<QString> &text)
{
    return InvoiceHistoryService::_formatInvoiceDate(text);
}

std::optional<QDateTime> InvoiceHistoryScreen::_orderDate(const QVariantMap &row)
{
    return InvoiceHistoryService::orderDateOf(row);
}

InvoiceHistoryScreen::InvoiceHistoryScreen(QStringList initialMethods, QWidget *parent)
    : QWidget(parent), initialMethods_(std::move(initialMethods))
{
    setObjectName(QStringLiteral("InvoiceHistoryScreen"));
    pages_ = new InfinitePaginatedListController(this);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const bool desktop = Responsive::isDesktop(this);
    column->setContentsMargins(desktop ? 32 : 16, 12, desktop ? 32 : 16, 12);
    column->setSpacing(8);

    auto *searchRow = new QHBoxLayout;
    search_ = new QLineEdit(body);
    search_->setObjectName(QStringLiteral("invoiceHistorySearch"));
    search_->setClearButtonEnabled(true);
    search_->addAction(QIcon(QStringLiteral(":/assets/icons/search-normal.svg")), QLineEdit::LeadingPosition);
    searchRow->addWidget(search_, 1);
    filterButton_ = new QToolButton(body);
    filterButton_->setObjectName(QStringLiteral("invoiceHistoryFilterButton"));
    filterButton_->setText(QStringLiteral("⚙"));
    filterButton_->setFixedSize(40, 40);
    filterBadge_ = new QLabel(filterButton_);
    filterBadge_->setObjectName(QStringLiteral("invoiceHistoryFilterBadge"));
    filterBadge_->setAlignment(Qt::AlignCenter);
    filterBadge_->setFixedSize(18, 18);
    filterBadge_->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 9px; font-size: 10px; font-weight: 700;")
                                    .arg(primaryColor().name()));
    filterBadge_->move(isArabic() ? 0 : 22, 0);
    connect(filterButton_, &QToolButton::clicked, this, [this] { startDetached(_openFilters(), this); });
    searchRow->addWidget(filterButton_);
    auto *refresh = new QToolButton(body);
    refresh->setObjectName(QStringLiteral("invoiceHistoryRefresh"));
    refresh->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("repeat"), palette().color(QPalette::WindowText), 20, 20)));
    refresh->setIconSize(QSize(20, 20));
    refresh->setFixedSize(40, 40);
    connect(refresh, &QToolButton::clicked, this, [this] {
        if (controller_)
            controller_->refresh();
    });
    searchRow->addWidget(refresh);
    column->addLayout(searchRow);

    note_ = label(QString(), 12, false, ColorsManager::grayLight500(), body, QStringLiteral("invoiceHistoryOwnNote"));
    note_->hide();
    column->addWidget(note_);

    auto *stackHost = new QWidget(body);
    body_ = new QStackedLayout(stackHost);
    loadingView_ = new QWidget(stackHost);
    auto *lv = new QVBoxLayout(loadingView_);
    auto *spinner = new CustomLoadingWidget(40, QColor(), loadingView_);
    spinner->setObjectName(QStringLiteral("invoiceHistoryLoading"));
    lv->addWidget(spinner, 0, Qt::AlignCenter);
    body_->addWidget(loadingView_);
    body_->addWidget(_buildOrdersList());
    column->addWidget(stackHost, 1);

    QList<QWidget *> actions;
    if (SessionContext::current().roleType == QStringLiteral("manager")) {
        auto *bank = new QToolButton;
        bank->setObjectName(QStringLiteral("invoiceHistoryBankBalances"));
        bank->setText(QStringLiteral("🏦"));
        bank->setToolTip(tx(u"أرصدة البنوك", u"Bank balances", u"Banka Bakiyeleri"));
        connect(bank, &QToolButton::clicked, this, [this] { startDetached(showBankBalancesDialog(this, false), this); });
        actions << bank;
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new DesktopLayout(new DesktopPageScaffold(tx(u"سجل الفواتير", u"Billing history", u"Faturalandırma geçmişi"),
                                                               body, actions, std::nullopt, nullptr, true)));

    if (Registry::hasInstance() && Registry::instance().isRegistered<InvoiceHistoryController>())
        controller_ = &Registry::instance().get<InvoiceHistoryController>();
    else
        controller_ = new InvoiceHistoryController(this);
    connect(controller_, &InvoiceHistoryController::changed, this, &InvoiceHistoryScreen::_onControllerChanged);
    connect(search_, &QLineEdit::textChanged, controller_, &InvoiceHistoryController::setSearchText);
    try {
        controller_->open(initialMethods_);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("InvoiceHistoryScreen"));
    }
    note_->setVisible(controller_->_scope().isRestricted());
    retranslate();
    _warmUpCards();
    _onControllerChanged();
}

namespace {
enum class WarmUp { notStarted, running, done };
WarmUp &cardWarmUp()
{
    static WarmUp state = WarmUp::notStarted;
    return state;
}
// The screens whose first cards wait for the warm-up.
QList<QPointer<InvoiceHistoryScreen>> &waitingForWarmUp()
{
    static QList<QPointer<InvoiceHistoryScreen>> screens;
    return screens;
}
} // namespace

void InvoiceHistoryScreen::_warmUpCards()
{
    // The first cards of a process pay for their fonts: each size looks its symbols up through
    // the fallback fonts once, and each glyph is drawn once. The fonts of a sample card are used
    // here ahead, one a timer turn, and the first page's cards are built once they all are: built
    // together in one turn, they made the longest stall of the screen.
    if (cardWarmUp() != WarmUp::notStarted)
        return;
    cardWarmUp() = WarmUp::running;
    const QVariantMap sample{{QStringLiteral("id"), QStringLiteral("0123456789")},
                             {QStringLiteral("type"), QStringLiteral("purchase")},
                             {QStringLiteral("total"), 10.5},
                             {QStringLiteral("paid_amount"), 5},
                             {QStringLiteral("paid_cash"), 5},
                             {QStringLiteral("payment_rows"), 1},
                             {QStringLiteral("return_count"), 1},
                             {QStringLiteral("employee_name"), QStringLiteral("-")},
                             {QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00.000")}};
    QWidget *card = _buildOrderCard(sample);
    card->setParent(this);
    card->hide();
    QHash<QString, std::pair<QFont, QString>> texts; // by font
    for (QWidget *w : card->findChildren<QWidget *>()) {
        QString text;
        if (const auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (const auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        if (text.isEmpty())
            continue;
        auto &entry = texts[w->font().key()];
        entry.first = w->font();
        entry.second += text;
    }
    delete card;
    _warmUpStep(std::make_shared<QList<std::pair<QFont, QString>>>(texts.values()));
}

void InvoiceHistoryScreen::_warmUpStep(std::shared_ptr<QList<std::pair<QFont, QString>>> pending)
{
    // The steps hold no screen: one closed meanwhile leaves the others their warm fonts.
    QTimer::singleShot(1, QCoreApplication::instance(), [pending] {
        if (pending->isEmpty()) {
            cardWarmUp() = WarmUp::done;
            const QList<QPointer<InvoiceHistoryScreen>> screens = std::exchange(waitingForWarmUp(), {});
            for (const QPointer<InvoiceHistoryScreen> &screen : screens)
                if (screen)
                    screen->_onControllerChanged();
            return;
        }
        const auto [font, text] = pending->takeFirst();
        const QFontMetrics metrics(font);
        QImage image(std::max(1, metrics.horizontalAdvance(text)), std::max(1, metrics.height()), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setFont(font);
        p.drawText(QPointF(0, metrics.ascent()), text);
        p.end();
        _warmUpStep(pending);
    });
}

InvoiceHistoryScreen::~InvoiceHistoryScreen()
{
    if (controller_) {
        disconnect(controller_, nullptr, this, nullptr);
        controller_->close();
    }
}

InvoiceHistoryController *InvoiceHistoryScreen::controller() const
{
    return controller_;
}

const QStringList &InvoiceHistoryScreen::selectedMethods() const
{
    return controller_ ? controller_->methods() : initialMethods_;
}

int InvoiceHistoryScreen::_activeFilterCount() const
{
    if (!controller_)
        return 0;
    return InvoiceFiltersSheet::activeCount(controller_->bankAccount(), controller_->employeeKey(),
                                            controller_->hideReturned(), controller_->methods());
}

void InvoiceHistoryScreen::retranslate()
{
    search_->setPlaceholderText(tx(u"ابحث برقم الفاتورة أو المبلغ أو اسم الزبون أو الصنف",
                                   u"Search by invoice number, amount, customer or item name",
                                   u"Fatura numarasına, tutara, müşteri veya ürün adına göre arama yapın") +
                                QStringLiteral("..."));
    filterButton_->setToolTip(tx(u"الفلاتر", u"Filters", u"Filtreler"));
    note_->setText(tx(u"تُعرض فقط الفواتير التي أنشأتها أنت", u"Showing only the invoices you created",
                      u"Yalnızca sizin oluşturduğunuz faturalar gösteriliyor"));
}

void InvoiceHistoryScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && search_)
        retranslate();
    QWidget::changeEvent(event);
}

void InvoiceHistoryScreen::_updateFilterButton()
{
    const int count = _activeFilterCount();
    filterButton_->setStyleSheet(QStringLiteral("color: %1;").arg(count > 0 ? primaryColor().name()
                                                                            : ColorsManager::grayLight400().name()));
    filterBadge_->setText(QString::number(count));
    filterBadge_->setVisible(count > 0);
}

void InvoiceHistoryScreen::_onControllerChanged()
{
    if (!controller_)
        return;
    _updateFilterButton();
    if (controller_->loading()) {
        body_->setCurrentWidget(loadingView_);
        return;
    }
    if (controller_->shownRows().isEmpty()) {
        seenResets_ = controller_->pagingResets();
        if (!emptyView_) {
            // Built on first need: most openings have invoices to show.
            AppEmptyState::Args empty;
            empty.illustration = AppEmptyIllustrations::receipt();
            empty.title = tx(u"لا توجد فواتير", u"No invoices", u"Fatura yok");
            emptyView_ = new AppEmptyState(empty);
            emptyView_->setObjectName(QStringLiteral("invoiceHistoryEmpty"));
            body_->addWidget(emptyView_);
        }
        body_->setCurrentWidget(emptyView_);
        return;
    }
    if (seenResets_ == controller_->pagingResets()) {
        body_->setCurrentWidget(list_);
        return;
    }
    if (cardWarmUp() == WarmUp::running) {
        if (!waitingForWarmUp().contains(this))
            waitingForWarmUp() << this;
        return;
    }
    body_->setCurrentWidget(list_);
    seenResets_ = controller_->pagingResets();
    startDetached(pages_->reset(), this);
}

QWidget *InvoiceHistoryScreen::_buildOrdersList()
{
    InfinitePaginatedListView::Args a;
    a.pageSize = InvoiceHistoryController::kPageSize;
    a.loadAheadDistance = 200;
    a.controller = pages_;
    QPointer<InvoiceHistoryScreen> self(this);
    // The controller reads the pages from the database, filtered and ordered there; the first page
    // is read before the list resets, so a reset shows it without waiting.
    a.fetchPage = [self](int offset, int limit) -> QCoro::Task<Result<QVariantList>> {
        QPointer<InvoiceHistoryController> controller;
        if (self)
            controller = self->controller_;
        if (!controller)
            co_return QVariantList{};
        try {
            const QList<QVariantMap> rows = co_await controller->page(offset, limit);
            QVariantList items;
            for (const QVariantMap &row : rows)
                items << QVariant(row);
            co_return items;
        } catch (const std::exception &e) {
            co_return DatabaseFailure(QString::fromUtf8(e.what()));
        }
    };
    a.itemBuilder = [self](const QVariant &item, int index) -> QWidget * { return self ? self->_buildItem(item, index) : nullptr; };
    list_ = new InfinitePaginatedListView(a);
    list_->setObjectName(QStringLiteral("invoiceHistoryList"));
    return list_;
}

QWidget *InvoiceHistoryScreen::_buildItem(const QVariant &item, int index)
{
    const QVariantMap row = item.toMap();
    if (row.isEmpty())
        return nullptr;
    auto *w = new QWidget;
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(6);
    const std::optional<QDateTime> date = _orderDate(row);
    if (date) {
        std::optional<QDateTime> previous;
        if (index > 0 && list_ && index - 1 < list_->items().size())
            previous = _orderDate(list_->items().at(index - 1).toMap());
        if (!previous || !DailyDateHeader::sameDay(*previous, *date)) {
            const QHash<QDate, double> &totals = controller_ ? controller_->dayTotals() : QHash<QDate, double>();
            const auto total = totals.constFind(date->date());
            auto *header = new DailyDateHeader(*date, total == totals.constEnd() ? std::nullopt : std::optional<double>(*total), w);
            header->setObjectName(QStringLiteral("invoiceDayHeader"));
            column->addWidget(header);
        }
    }
    column->addWidget(_buildOrderCard(row));
    return w;
}

QWidget *InvoiceHistoryScreen::_buildOrderCard(const QVariantMap &row)
{
    const QString id = RowValues::toText(row.value(QStringLiteral("id")));
    const InvoiceMoneySplit split = PaymentMethodMatch::splitOfRow(row);
    const bool isReturn = RowValues::toText(row.value(QStringLiteral("type"))) == QLatin1String("return");
    const bool cancelled = RowValues::toText(row.value(QStringLiteral("status"))) == QLatin1String("cancelled");
    const int returnCount = isReturn ? 0 : intOf(row.value(QStringLiteral("return_count")));
    const int returnSeq = isReturn ? intOf(row.value(QStringLiteral("return_seq"))) : 0;
    const QString employee = RowValues::toText(row.value(QStringLiteral("employee_name")));
    const bool unsent = isPendingUploadRow(row);
    const QString customerName = RowValues::toText(row.value(QStringLiteral("customer_name")));

    const QColor border = cancelled ? kRed : unsent ? kOrange : isReturn ? QColor(kGreen.red(), kGreen.green(), kGreen.blue(), 128)
                                                                         : ColorsManager::grayLight300();
    QColor background;
    if (isReturn) {
        background = kGreen;
        background.setAlphaF(0.05);
    }
    auto *card = new CardFrame(border, background);
    card->setObjectName(QStringLiteral("invoiceCard"));
    card->setProperty("orderId", id);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(iconLabel(isReturn ? QStringLiteral("receipt-refund") : QStringLiteral("receipt-item"), 16,
                              isReturn ? kGreen : palette().color(QPalette::WindowText), card));
    auto *number = label(_shortId(id), 14, true, QColor(), card, QStringLiteral("invoiceCardId"));
    if (cancelled) {
        QFont f = number->font();
        f.setStrikeOut(true);
        number->setFont(f);
    }
    head->addWidget(number);
    if (cancelled)
        head->addWidget(pill(tx(u"ملغي", u"Cancelled", u"Iptal edildi"), kRed, card, QStringLiteral("pill_cancelled")));
    if (unsent)
        head->addWidget(pill(QStringLiteral("☁ ") + tx(u"لم تُرفع بعد", u"Not uploaded yet", u"Henüz yüklenmedi"), kOrange, card,
                             QStringLiteral("pill_unsent")));
    if (isReturn) {
        QString text = tx(u"مردود", u"Return", u"Geri dönmek");
        if (returnSeq >= 1)
            text += QLatin1Char(' ') + QString::number(returnSeq);
        head->addWidget(pill(text, kGreen, card, QStringLiteral("pill_return")));
    } else if (returnCount > 0) {
        head->addWidget(pill(tx(u"مُرتجعة", u"Returned", u"İade Edildi") + QLatin1Char(' ') + QString::number(returnCount), kOrange,
                             card, QStringLiteral("pill_returned")));
    }
    head->addStretch(1);
    column->addLayout(head);

    auto *second = new QHBoxLayout;
    second->addWidget(infoChip(QStringLiteral("user"), customerName.isEmpty() ? tx(u"زبون طيار", u"Pilot customer", u"Pilot müşteri")
                                                                         : customerName,
                               card, QStringLiteral("invoiceCardCustomer")));
    second->addStretch(1);
    second->addWidget(label(totalText(row.value(QStringLiteral("total"))), 15, true, isReturn ? kGreen : primaryColor(), card,
                            QStringLiteral("invoiceCardTotal")));
    column->addLayout(second);

    if (!employee.isEmpty())
        column->addWidget(infoChip(QStringLiteral("id-badge"), employee, card, QStringLiteral("invoiceCardEmployee")));

    if (!isReturn && split.debt > 0.005) {
        auto *money = new QHBoxLayout;
        const double paid = split.cash + split.bank + split.check;
        if (paid > 0.005)
            money->addWidget(label(tx(u"المدفوع", u"Paid", u"Paralı") + QStringLiteral(": ") + totalText(paid), 12, true,
                                   kGreen, card, QStringLiteral("invoiceCardPaid")));
        money->addWidget(label(tx(u"دين", u"Debit", u"Borç") + QStringLiteral(": ") + totalText(split.debt), 12, true,
                               kRed, card, QStringLiteral("invoiceCardDebit")));
        money->addStretch(1);
        column->addLayout(money);
    }

    auto *footer = new QHBoxLayout;
    footer->addWidget(infoChip(QStringLiteral("time"), _formatDate(RowValues::toOptionalText(row.value(QStringLiteral("created_at")))),
                               card, QStringLiteral("invoiceCardDate")));
    footer->addStretch(1);
    if (!isReturn && !cancelled && !unsent) {
        auto button = [card](const QString &text, const QColor &color, const QString &name) {
            auto *b = new OutlineButton(text, color, card);
            b->setObjectName(name);
            return b;
        };
        auto *resell = button(QStringLiteral("⟳ ") + tx(u"إعادة البيع", u"Resell", u"Yeniden sat"), primaryColor(),
                              QStringLiteral("invoiceResell"));
        connect(resell, &QPushButton::clicked, this, [this, id] { startDetached(_openReorderScreen(id), this); });
        footer->addWidget(resell);
        auto *ret = button(QStringLiteral("↩ ") + tx(u"مردود", u"Return", u"Geri dönmek"), kGreen, QStringLiteral("invoiceReturn"));
        const bool hasReturn = returnCount > 0;
        connect(ret, &QPushButton::clicked, this, [this, id, hasReturn] { startDetached(_openRefundScreen(id, hasReturn), this); });
        footer->addWidget(ret);
    }
    column->addLayout(footer);

    if (cancelled) {
        auto *fade = new QGraphicsOpacityEffect(card);
        fade->setOpacity(0.6);
        card->setGraphicsEffect(fade);
    }
    const QVariantMap copy = row;
    auto *tap = new AppTappable(card, [this, copy] { _onCardTap(copy); });
    tap->setChildControlsReachable(true); // Resell and Return act, the rest of the card opens the details
    tap->setObjectName(QStringLiteral("invoiceCardTap"));
    tap->setProperty("orderId", id);
    return tap;
}

void InvoiceHistoryScreen::_onCardTap(const QVariantMap &row)
{
    if (isPendingUploadRow(row)) {
        startDetached(AppSnackBar::info(
            tx(u"لم تُرفع بعد", u"Not uploaded yet", u"Henüz yüklenmedi"),
            tx(u"هذه الفاتورة محفوظة على هذا الجهاز ولم تصل إلى السيرفر بعد، وستُرفع تلقائياً عند توفّر الاتصال — لا تُدخلها مرة أخرى.",
               u"This invoice is saved on this device and has not reached the server yet. It will upload automatically when the "
               u"connection allows — do not enter it again.",
               u"Bu fatura bu cihazda kayıtlı ve henüz sunucuya ulaşmadı. Bağlantı uygun olduğunda otomatik olarak yüklenecek — "
               u"tekrar girmeyin."),
            this));
        return;
    }
    QPointer<InvoiceHistoryScreen> self(this);
    startDetached([](QPointer<InvoiceHistoryScreen> screen, QVariantMap r) -> QCoro::Task<void> {
        try {
            if (screen)
                co_await screen->_showInvoiceDetails(r);
        } catch (const std::exception &e) {
            AppErrors::report(e, QStringLiteral("InvoiceHistoryScreen._showInvoiceDetails"));
        }
    }(self, row));
}

// ---- filters ------------------------------------------------------------------------------------

QCoro::Task<void> InvoiceHistoryScreen::_openFilters()
{
    QPointer<InvoiceHistoryScreen> self(this);
    if (!controller_)
        co_return;
    InvoiceFiltersSheet::Args args;
    args.initialMethods = controller_->methods();
    args.bankAccounts = controller_->bankAccounts();
    args.initialBankAccountId = controller_->bankAccount();
    args.initialHideReturned = controller_->hideReturned();
    const QList<QVariantMap> employeeRows = co_await controller_->employeeOptionRows();
    if (!self || !controller_)
        co_return;
    args.employeeOptions = InvoiceEmployeeFilter::optionsFrom(employeeRows, tx(u"بدون موظف", u"No employee", u"Çalışan yok"));
    args.initialEmployeeKey = controller_->employeeKey();
    args.onChanged = [self](InvoiceFilterSelection s) {
        if (self && self->controller_)
            self->controller_->applyFilters(s.methods, s.bankAccountId, s.hideReturned, s.employeeKey);
    };
    AppSheet::Options options;
    options.maxWidth = 520;
    const AppSheet::SheetBuilder builder = [args](bool inSheet) -> QWidget * { return new InvoiceFiltersSheet(args, inSheet); };
    co_await AppSheet::show(this, builder, options);
    if (self)
        self->_updateFilterButton();
}

// ---- actions --------------------------------------------------------------------------------------

QCoro::Task<void> InvoiceHistoryScreen::_showInvoiceDetails(QVariantMap row)
{
    QPointer<InvoiceHistoryScreen> self(this);
    PowerSyncManager::db(); // a closed database fails here, to the caller
    const QString orderId = RowValues::toText(row.value(QStringLiteral("id")));
    const QString org = organizationId();
    auto linesTask = InvoiceActionQueries::detailLines(orderId, org);
    auto paymentTask = InvoiceActionQueries::firstPayment(orderId, org);
    const QList<QVariantMap> lines = co_await linesTask;
    const std::optional<QVariantMap> payment = co_await paymentTask;
    const std::optional<QString> bankData =
        payment ? RowValues::toOptionalText(payment->value(QStringLiteral("bank_transfer_data"))) : std::nullopt;
    if (!self)
        co_return;
    const std::optional<QString> sourceDate = co_await InvoiceHistoryService::_sourceInvoiceDateOf(row);
    if (!self)
        co_return;
    const InvoiceDetailSheet::ExportAction onExport = [self, row, lines](QString kind) -> QCoro::Task<void> {
        if (self)
            co_await self->_handleInvoiceExport(row, lines, kind);
    };
    std::function<void()> onResell;
    if (RowValues::toText(row.value(QStringLiteral("type"))) != QLatin1String("return"))
        onResell = [self, orderId] {
            if (!self)
                return;
            if (ModalLayer *sheet = ModalLayer::topmost(self))
                sheet->finish();
            startDetached(self->_openReorderScreen(orderId), self);
        };
    co_await InvoiceDetailSheet::open(this, row, lines, &InvoiceHistoryScreen::_formatDate, onExport, onResell, bankData, sourceDate);
}

QCoro::Task<std::optional<CustomerDebtAging>> InvoiceHistoryScreen::_customerDebtAgingFor(QVariantMap row)
{
    const QString customer = RowValues::toText(row.value(QStringLiteral("customer_id"))).trimmed();
    if (customer.isEmpty())
        co_return std::nullopt;
    try {
        const QString org = RowValues::toText(row.value(QStringLiteral("organization_id")));
        if (!org.isEmpty()) {
            const std::optional<QString> guest = co_await PosOrderService::getGuestCustomerId(org);
            if (guest && *guest == customer)
                co_return std::nullopt; // walk-in sales carry no ageing
        }
        const CustomerDebtAging aging = co_await TransactionsService::getCustomerDebtAging(customer);
        co_return aging;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> InvoiceHistoryScreen::_handleInvoiceExport(QVariantMap row, QList<QVariantMap> lines, QString kind)
{
    QPointer<InvoiceHistoryScreen> self(this);
    QString failure;
    try {
        const InvoiceMoneySplit split = PaymentMethodMatch::splitOfRow(row);
        const std::optional<CustomerDebtAging> aging = co_await _customerDebtAgingFor(row);
        const AppLanguage language = activeLanguage();
        const PosInvoiceReportData data = PosInvoiceReport::fromOrder(row, lines, split, language, aging);
        const QString fileName = PosInvoiceReport::fileNameFor(data);
        ExportResult result;
        if (kind == QLatin1String("excel")) {
            const QStringList headers = PosInvoiceReport::headers(language);
            const QList<QStringList> rows = PosInvoiceReport::excelRows(language, data);
            result = co_await ReportExportService::exportExcel(fileName, headers, rows);
        } else if (kind == QLatin1String("print")) {
            const _BuiltPdf built = co_await PosInvoiceReport::buildPdfWithPages(data, language);
            result = co_await ReportExportService::printPdfBytes(built.pdf, fileName, built.pngPages);
        } else {
            const QByteArray bytes = co_await PosInvoiceReport::buildPdf(data, language);
            result = co_await ReportExportService::deliverPdfBytes(bytes, fileName);
        }
        if (self)
            ExportNotice::showSaved(result, self);
        if (!self || result.ok)
            co_return;
        failure = result.error.value_or(QStringLiteral("no viewer available"));
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    const QString title = tx(u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: ") + failure;
    QWidget *context = self;
    co_await AppSnackBar::danger(title, std::nullopt, context);
}

QCoro::Task<void> InvoiceHistoryScreen::_openReorderScreen(QString orderId)
{
    QPointer<ModalLayer> loading = showLoading(this);
    try {
        const QString org = organizationId();
        PowerSyncManager::db();
        auto linesTask = InvoiceActionQueries::reorderLines(orderId, org);
        auto sourceTask = InvoiceActionQueries::resellSource(orderId, org);
        const QList<QVariantMap> lines = co_await linesTask;
        const std::optional<QVariantMap> source = co_await sourceTask;
        closeLoading(loading);
        if (lines.isEmpty()) {
            startDetached(AppSnackBar::warning(noItemsTitle(), noItemsMessage()));
            co_return;
        }
        PointOfSalesScreen::Args args;
        args.state.screenType = PurchasingItemsScreenType::payment;
        args.state.resaleSourceRows = lines;
        args.state.resaleSourceInvoice = source.value_or(QVariantMap());
        AppNavigator::push(PointOfSalesScreen::kRoute, new PointOfSalesScreen(args));
    } catch (const std::exception &e) {
        closeLoading(loading);
        showDownloadFailure(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> InvoiceHistoryScreen::_openRefundScreen(QString orderId, bool hasReturn)
{
    QPointer<ModalLayer> loading = showLoading(this);
    try {
        const QString org = organizationId();
        PowerSyncManager::db();
        auto linesTask = InvoiceActionQueries::reorderLines(orderId, org);
        auto orderTask = InvoiceActionQueries::returnOrder(orderId, org);
        auto paymentTask = InvoiceActionQueries::firstPayment(orderId, org);
        const QList<QVariantMap> lines = co_await linesTask;
        const std::optional<QVariantMap> order = co_await orderTask;
        const std::optional<QVariantMap> payment = co_await paymentTask;
        closeLoading(loading);
        if (lines.isEmpty()) {
            startDetached(AppSnackBar::warning(noItemsTitle(), noItemsMessage()));
            co_return;
        }
        std::optional<QString> guest;
        if (order) {
            const QString orderOrg = RowValues::toText(order->value(QStringLiteral("organization_id")));
            if (!orderOrg.isEmpty())
                guest = co_await PosOrderService::getGuestCustomerId(orderOrg);
        }
        const QVariantMap source = InvoiceActionQueries::returnSourceMap(order, payment, guest, orderId, hasReturn);
        AppNavigator::push(QStringLiteral("RefundPosScreen"), new RefundPosScreen(lines, source));
    } catch (const std::exception &e) {
        closeLoading(loading);
        showDownloadFailure(QString::fromUtf8(e.what()));
    }
}
