/*
 * Builds the customer report page from a controller's state and sends the user's choices back to
 * it. A data change schedules a rebuild of the page through body(), while a change of the list
 * alone takes a separate, lighter path, so typing in the search does not rebuild the header and
 * chart. The list itself is a grid that keeps few cards and binds them to other customers as
 * needed. The controller is held by a guarded pointer that can turn null, so callbacks and
 * coroutines check it before use, and again after a dialog was awaited.
 */
#include "views/reports/screens/customer_reports/general_customer_report_screen.h"

#include "core/utils/bidi_safe_text.h"
#include "core/widgets/leading_side.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "services/money/receivables_count.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/clock.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/tinted_label.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/screens/statement/party_statement_screen.h"
#include "views/reports/screens/supplier_reports/general_supplier_report_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QMoveEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Parts = SalesPeriodReportParts;

QString reportTitle()
{
    return tx(u"تقرير الزبائن", u"Customer Report", u"Müşteri Raporu");
}

QString noItemsText()
{
    return tx(u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı");
}

QLabel *label(const QString &text, QWidget *parent, const QString &objectName, const QString &style = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(objectName);
    // Controller error messages pass through here too; as plain text, a "<" in them is shown as
    // typed instead of starting markup.
    l->setTextFormat(Qt::PlainText);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

QLabel *heading(const QString &text, QWidget *parent, const QString &objectName)
{
    return label(text, parent, objectName, QStringLiteral("font-weight: bold; font-size: 16px;"));
}

// A pill chip: a check mark while selected, an empty circle otherwise.
QPushButton *toggleChip(const QString &text, bool selected, std::function<void()> onTap, QWidget *parent, const QString &objectName)
{
    // Mark and colours are fixed here from the given state and do not follow a later click, so a
    // chip in its new state has to be built anew.
    auto *chip = new QPushButton((selected ? QStringLiteral("✓ ") : QStringLiteral("○ ")) + text, parent);
    chip->setObjectName(objectName);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(selected ? QStringLiteral("QPushButton { border: 1px solid #0277BF; color: #0277BF; border-radius: 14px; padding: 4px 12px; }")
                                 : QStringLiteral("QPushButton { border: 1px solid #D0D5DD; border-radius: 14px; padding: 4px 12px; }"));
    // The chip is also the context of the connection, so the stored callback goes away with it.
    QObject::connect(chip, &QPushButton::clicked, chip, [onTap] { onTap(); });
    return chip;
}

// A pill of the kit without a style sheet (cards are many, and a style sheet per label makes each
// costly to build and lay out).
TintedLabel *pill(QWidget *parent, const QString &objectName, qreal radius, QMargins padding)
{
    auto *l = new TintedLabel(parent);
    l->setObjectName(objectName);
    l->setTextFormat(Qt::PlainText);
    l->setRadius(radius);
    l->setContentsMargins(padding);
    return l;
}

// Text colour goes through the palette and the background through the label's own property, so
// recolouring a reused card needs no style sheet either.
void colourPill(TintedLabel *l, const QColor &text, const QColor &background)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, text);
    l->setPalette(p);
    l->setBackgroundColor(background);
}

// Colour and weight are set through palette and font for the same reason as in pill(): each card
// holds two of these labels.
QLabel *plainLabel(QWidget *parent, const QString &objectName, const QColor &colour, bool bold)
{
    auto *l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setTextFormat(Qt::PlainText);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// One customer: avatar, name with the over-limit badge, the mobile and last payment line, the
// balance pill; a click opens the customer's statement. A card is built once and shows one customer
// after another as the list changes or scrolls.
class CustomerCard : public QWidget {
public:
    // Builds only the parts that every customer has. The over-limit badge is left to bind(), which
    // adds and removes it as customers change.
    explicit CustomerCard(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("customerCard"));
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        avatar_ = pill(this, QStringLiteral("customerAvatar"), 20, {});
        colourPill(avatar_, QColor(0x02, 0x77, 0xBF), QColor(0xE0, 0xF2, 0xFE));
        QFont bold = avatar_->font();
        bold.setBold(true);
        avatar_->setFont(bold);
        // A 40 by 40 square with the pill's radius of 20 comes out as a circle.
        avatar_->setFixedSize(40, 40);
        row->addWidget(avatar_);
        auto *texts = new QVBoxLayout;
        top_ = new QHBoxLayout;
        name_ = plainLabel(this, QStringLiteral("customerName"), palette().color(QPalette::WindowText), true);
        // With its size hint ignored, a long name neither widens the card nor pushes the balance
        // pill aside; it gets the width that is left.
        name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        keepOnLeadingSide(name_); // a Latin name beside the avatar in Arabic too
        top_->addWidget(name_, 1);
        texts->addLayout(top_);
        subline_ = plainLabel(this, QStringLiteral("customerSubline"), QColor(0x66, 0x70, 0x85), false);
        keepOnLeadingSide(subline_);
        texts->addWidget(subline_);
        row->addLayout(texts, 1);
        balance_ = pill(this, QStringLiteral("customerBalance"), 10, QMargins(10, 4, 10, 4));
        row->addWidget(balance_);
    }

    // Has to replace everything the former customer left on the card, because cards are reused:
    // all texts are set again, the badge is added or removed, and the pill is recoloured when the
    // balance changes sign.
    void bind(const GeneralCustomerReportModel &c)
    {
        id_ = c.customerId;
        displayName_ = c.displayName();
        avatar_->setText(c.avatarLetter());
        name_->setText(displayName_);
        const bool over = customerOverLimit(c);
        if (over && !overLimit_) {
            TintedLabel *badge = pill(this, QStringLiteral("customerOverLimit"), 8, QMargins(8, 2, 8, 2));
            colourPill(badge, Qt::white, QColor(0xEF, 0x44, 0x44));
            badge->setText(tx(u"تجاوز الحد", u"Over Limit", u"Limit Aşıldı"));
            top_->addWidget(badge);
            overLimit_ = badge;
        } else if (!over && overLimit_) {
            // Deleting the badge also takes it out of the layout and clears the guarded pointer,
            // so the next customer over the limit gets a new one.
            delete overLimit_;
        }
        subline_->setText(customerCardSubline(c));
        balance_->setText(CurrencyHelper::formatAmount(c.balance));
        // The pill's colour depends on the sign alone: 250 gives 1 and red, -40 gives -1 and
        // green, 0 gives grey. Going from 250 to 90 keeps the sign and skips the recolouring.
        const int sign = c.balance > 0 ? 1 : c.balance < 0 ? -1 : 0;
        if (sign != balanceSign_) {
            balanceSign_ = sign;
            const QColor colour = sign > 0 ? QColor(239, 68, 68) : sign < 0 ? QColor(18, 183, 106) : QColor(102, 112, 133);
            QColor background = colour;
            // The background is the text colour at a tenth of its opacity.
            background.setAlphaF(0.1f);
            colourPill(balance_, colour, background);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xE4, 0xE7, 0xEC), 1));
        painter.setBrush(Qt::white);
        // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the whole
        // border line inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must still lie inside the card: pressing, dragging off and letting go opens
        // nothing. The statement opened is that of the customer bound last.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            AppNavigator::push(QStringLiteral("PartyStatementScreen"), PartyStatementScreen::customer(id_, displayName_));
    }

private:
    QString id_;
    QString displayName_;
    TintedLabel *avatar_;
    QHBoxLayout *top_;
    QLabel *name_;
    // Null while the card shows no badge; bind() compares this with the new customer's state to
    // decide whether to add or delete one.
    QPointer<QLabel> overLimit_;
    QLabel *subline_;
    TintedLabel *balance_;
    int balanceSign_ = 2; // none shown yet
};

// The cards of the shown customers, one or two to a row, as tall as all of them: cards stand only
// for the first rows and the rows in and near the scrolled view, and are reused as the list changes
// or scrolls, so that a keystroke over thousands of customers fills a few cards.
class CustomerCardGrid : public QWidget {
public:
    static constexpr int kGap = 12;
    // Rows from the top that have cards wherever the page is scrolled, and also before the grid is
    // shown or has found its scroll area.
    static constexpr int kLeadRows = 12;

    CustomerCardGrid(int perRow, QWidget *parent) : QWidget(parent), perRow_(perRow)
    {
        setObjectName(QStringLiteral("customerList"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAttribute(Qt::WA_StaticContents);
        // Every card is as tall as the tallest: one with the badge and a second line.
        GeneralCustomerReportModel tallest;
        tallest.customerName = QStringLiteral("Ag");
        tallest.mobile1 = QStringLiteral("0");
        // A balance of 2 over a limit of 1 satisfies customerOverLimit(), so the probe carries the
        // badge.
        tallest.balance = 2;
        tallest.maxBalanceLimit = 1;
        CustomerCard probe(nullptr);
        probe.bind(tallest);
        // This single height serves all rows, which lets place() compute positions by
        // multiplication without measuring cards. The probe has no parent and ends with the
        // constructor.
        cardHeight_ = probe.sizeHint().height();
    }

    // The customers at these positions of the list, in this order.
    void setCustomers(QList<GeneralCustomerReportModel> all, std::vector<qsizetype> shown)
    {
        // The shown values are positions in the full list, so both are replaced together; new
        // positions over an old list would pick wrong customers or run past its end.
        all_ = std::move(all);
        shown_ = std::move(shown);
        // A new generation marks every card as outdated, even one whose index stays the same,
        // since another customer may now stand at that index.
        ++generation_;
        const int rows = rowCount();
        // Full height although few cards exist, so the scroll bar covers the whole list. The last
        // row has no gap below it: 3 rows of height 60 with gaps of 12 give 3 * 72 - 12 = 204.
        setFixedHeight(rows > 0 ? rows * (cardHeight_ + kGap) - kGap : 0);
        // Called directly because an unchanged height causes no resize event, yet the cards must
        // still be bound to the new list.
        place();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }
    void moveEvent(QMoveEvent *event) override
    {
        QWidget::moveEvent(event);
        // The rows in view depend on where the grid stands, so a move needs the same pass as a
        // resize.
        place();
    }
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // The scroll area is looked up on showing, since during construction the page content
        // above the grid has no parent yet and the search would end there.
        follow();
        place();
    }

private:
    // Rounds up so that a partly filled last row counts: 5 customers at two per row give (5 + 2 -
    // 1) / 2 = 3 rows.
    int rowCount() const { return int((qsizetype(shown_.size()) + perRow_ - 1) / perRow_); }

    // Follows the scrolling of the page the grid stands in.
    void follow()
    {
        // Once an area is found, later show events must not connect to its scroll bar a second
        // time.
        if (scroll_)
            return;
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            // Walks up the parents and takes the nearest scroll area; without one, only the
            // leading rows get cards.
            if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
                scroll_ = area;
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
                return;
            }
        }
    }

    // Collects the wanted rows in ascending order, hands out the existing cards to them one after
    // another, creates cards when they run out and deletes those left over. It runs on each scroll
    // step, so its cost must depend on the view's height and not on the number of customers.
    void place()
    {
        const int rows = rowCount();
        const int pitch = cardHeight_ + kGap;
        std::vector<int> wanted; // the rows that get cards, in order
        const int lead = std::min(rows, kLeadRows);
        for (int r = 0; r < lead; ++r)
            wanted.push_back(r);
        if (scroll_ && isVisible()) {
            const QWidget *view = scroll_->viewport();
            // The top edge of the view in the grid's own coordinates: a grid whose origin lies 600
            // pixels above the view maps to -600, which gives 600 here.
            const int top = -mapTo(view, QPoint(0, 0)).y();
            // Half a view of extra rows above and below has cards ready before they scroll into
            // sight.
            const int margin = view->height() / 2;
            // With a pitch of 72, a view 720 high and top at 1800, the margin is 360: first is
            // 1440 / 72 = 20 and last 2880 / 72 = 40, if the list is that long. Starting no lower
            // than lead keeps the leading rows from being listed twice; near the top, first may
            // exceed last and the loop adds nothing.
            const int first = std::max(lead, (top - margin) / pitch);
            const int last = std::min(rows - 1, (top + view->height() + margin) / pitch);
            for (int r = first; r <= last; ++r)
                wanted.push_back(r);
        }
        // Two columns share the width less one gap: 812 pixels give two cards of 400.
        const int cardWidth = perRow_ == 2 ? (width() - kGap) / 2 : width();
        size_t used = 0;
        for (int r : wanted) {
            for (int column = 0; column < perRow_; ++column) {
                const int index = r * perRow_ + column;
                // The last row may have fewer customers than columns.
                if (size_t(index) >= shown_.size())
                    break;
                // The -1 values match no real generation or index, so a new card is bound in the
                // step below.
                if (used == cards_.size())
                    cards_.push_back({new CustomerCard(this), -1, -1});
                // Taken only after the push_back above, which can move the vector's storage and
                // would leave an earlier reference dangling.
                Slot &slot = cards_[used++];
                // Binding is skipped when the slot already shows this position of the current
                // list. The leading rows keep their slots while scrolling, so they are bound once
                // per list.
                if (slot.generation != generation_ || slot.index != index) {
                    slot.card->bind(all_.at(shown_.at(size_t(index))));
                    slot.generation = generation_;
                    slot.index = index;
                }
                slot.card->setGeometry(column * (cardWidth + kGap), r * pitch, cardWidth, cardHeight_);
                // A child created under a parent that is already visible stays hidden until it is
                // shown explicitly.
                slot.card->setVisible(true);
            }
        }
        // A shorter list or a smaller range of rows leaves cards at the end without a customer;
        // they would otherwise stay visible at their old places.
        while (cards_.size() > used) {
            delete cards_.back().card;
            cards_.pop_back();
        }
    }

    // A card with the list generation and position it was last bound to, by which place() knows
    // whether its content is still current.
    struct Slot {
        CustomerCard *card;
        int generation;
        int index;
    };
    int perRow_;
    // Holds only until the constructor has measured the probe card.
    int cardHeight_ = 60;
    int generation_ = 0;
    QList<GeneralCustomerReportModel> all_;
    std::vector<qsizetype> shown_;
    std::vector<Slot> cards_;
    QPointer<QAbstractScrollArea> scroll_;
};

// Keeps the chart as tall as its width asks: the page's layout would otherwise stretch or squeeze it
// (and move and repaint every section below it) whenever the customer list changes length.
class ChartHeightFollowsWidth : public QObject {
public:
    // Owned by the box whose resizing it watches, so the filter lives as long as the box does.
    ChartHeightFollowsWidth(CustomBarChart *chart, QWidget *box) : QObject(box), chart_(chart) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && chart_) {
            const int height = chart_->heightForWidth(static_cast<QWidget *>(watched)->width());
            // Setting the height resizes the box as well and brings another event here. The width
            // is then the same, the heights match and the cycle ends.
            if (chart_->minimumHeight() != height || chart_->maximumHeight() != height)
                chart_->setFixedHeight(height);
        }
        // The event is only observed; the box still handles it itself.
        return false;
    }

private:
    QPointer<CustomBarChart> chart_;
};

// The guarded pointer is a by-value parameter and so is kept in the coroutine's own frame,
// independent of the chip callback that started it.
QCoro::Task<void> pickFrom(QPointer<GeneralCustomerReportScreen> screen)
{
    if (screen)
        co_await screen->_pickCustomRange();
}

} // namespace

CustomBarChart::Args customerSalesChartArgs(const QList<CustomerSalesPointModel> &points)
{
    QList<std::pair<QString, double>> bars;
    // Takes the points in the order given, without sorting; a list shorter than ten is used whole.
    for (const CustomerSalesPointModel &p : points.mid(0, 10))
        bars.append({p.customerName, p.netSales});
    return partyBarChartArgs(bars);
}

bool customerOverLimit(const GeneralCustomerReportModel &c)
{
    // A limit of 0 or less counts as no limit. Reaching the limit is still allowed: with a limit
    // of 500, a balance of 500 is not over, while 500.01 is.
    return c.maxBalanceLimit > 0 && c.balance > c.maxBalanceLimit;
}

QString customerCardSubline(const GeneralCustomerReportModel &c)
{
    // Parts are collected first and joined at the end, so the bullet appears only between two of
    // them; a customer with neither mobile nor payment gets an empty line.
    QStringList parts;
    if (!c.mobile1.trimmed().isEmpty())
        parts << isolatedText(c.mobile1.trimmed()); // "+970…" keeps its plus first from right to left
    if (c.lastPaymentTime)
        parts << tx(u"آخر دفعة", u"Last Payment", u"Son Ödeme") + QStringLiteral(": ") + GeneralCustomerReportScreen::_date(c.lastPaymentTime);
    return parts.join(QStringLiteral("  •  "));
}

DateRange customerPickerInitialRange(const CustomerDateRange &range)
{
    const QDateTime now = Clock::now();
    // A period may run past the present, so its end is cut to now: a range up to the 31st, opened
    // on the 12th, starts the picker with the 12th as its end.
    return {range.start.date(), (range.end > now ? now : range.end).date()};
}

QString GeneralCustomerReportScreen::_date(const std::optional<QDateTime> &date)
{
    return date ? date->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

GeneralCustomerReportScreen::GeneralCustomerReportScreen(QWidget *parent)
    : SearchableReportScreen(QStringLiteral("GeneralCustomerReportScreen"), [] { return tx(u"بحث", u"Search", u"Ara"); },
                             QStringLiteral("customerSearch"), parent)
{
    Registry &registry = Registry::instance();
    // A controller that is already registered is taken over with its state, so the period, the
    // chips and the sort order can carry over from before.
    if (!registry.isControllerRegistered<GeneralCustomerReportController>())
        registry.putRecreatable<GeneralCustomerReportController>();
    controller_ = &registry.controller<GeneralCustomerReportController>();
    // The search field opens empty: a search kept from an earlier visit would narrow the list unseen.
    controller_->setListSearch(QString());
    connect(controller_, &ReportDataController::changed, this, [this] { scheduleRebuild(); });
    // A keystroke in the search field changes the shown cards alone.
    connect(controller_, &GeneralCustomerReportController::listChanged, this, [this] { listLater_.schedule(); });
    connect(searchField(), &QLineEdit::textChanged, this, [this](const QString &t) {
        if (controller_)
            controller_->setListSearch(t);
    });
    // Stands after the controller is set, because permitted() answers no without one.
    startGates();
}

GeneralCustomerReportScreen::~GeneralCustomerReportScreen() = default;

QString GeneralCustomerReportScreen::pageTitle() const
{
    return reportTitle();
}

bool GeneralCustomerReportScreen::permitted() const
{
    // Denies by default: a missing controller or an unset right function both hide the report.
    return controller_ && controller_->canView && controller_->canView();
}

// Loads only when the right is newly gained, nothing is loading and no customers are held, so a
// running load is not doubled and a filled report is left alone.
void GeneralCustomerReportScreen::rightsRead(bool couldView)
{
    // An operator who may see the report after one who may not: the emptied report loads again.
    if (canView() && !couldView && controller_ && !controller_->isLoading.get() && controller_->customers.get().isEmpty())
        QCoro::connect(controller_->loadAll(), controller_.data(), [] {});
}

QWidget *GeneralCustomerReportScreen::body(bool desktop)
{
    // The controller may have been dropped (at sign-out, or by a later opening): the page stays empty.
    if (!controller_)
        return new QWidget;
    // Created without a parent and returned that way; the caller places it in the page.
    auto *content = new QWidget;
    // The list's length changes the page's height: only what that uncovers is repainted.
    content->setAttribute(Qt::WA_StaticContents);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(_receivableHeader(content));
    column->addWidget(heading(tx(u"المبيعات حسب الزبون", u"Sales by Customer", u"Müşteriye Göre Satışlar"), content,
                                   QStringLiteral("customerSalesTitle")));
    // The chip callbacks are stored in widgets and may run late, so they hold a guarded pointer
    // and not a bare this.
    QPointer<GeneralCustomerReportScreen> self(this);
    std::function<void(QString)> onPreset = [self](QString key) {
        if (self && self->controller_)
            QCoro::connect(self->controller_->applyPreset(key), self->controller_.data(), [] {});
    };
    std::function<void()> onCustom = [self] {
        if (self)
            QCoro::connect(pickFrom(self), self.data(), [] {});
    };
    // The key of the current range is passed in, so the chips reflect the controller's period
    // after each rebuild.
    column->addWidget(Parts::presetChips(controller_->range.get().key, onPreset, onCustom, content, QStringLiteral("customerChip_")));
    column->addWidget(_chartSection(content));
    column->addWidget(heading(tx(u"قائمة الزبائن", u"Customers", u"Müşteriler"), content, QStringLiteral("customerListTitle")));
    column->addWidget(_listControls(content));
    column->addWidget(_customerList(content, desktop));
    // Room the page's layout may give beyond the sections goes below them, so that a change of the
    // list's length never stretches the sections above it.
    column->addStretch(1);
    return content;
}

QWidget *GeneralCustomerReportScreen::_receivableHeader(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("customerReceivable"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(label(tx(u"إجمالي الذمم", u"Total Receivable", u"Toplam Alacak") + QStringLiteral(": "), box,
                         QStringLiteral("customerReceivableLabel")));
    top->addStretch(1);
    top->addWidget(label(CurrencyHelper::formatAmount(controller_->totalReceivable()), box, QStringLiteral("customerReceivableTotal"),
                         QStringLiteral("color: #EF4444; font-weight: bold;")));
    column->addLayout(top);
    // The balance sheet and the cashbox count the customers' receivables otherwise: the words say how.
    const QString counted = Receivables::note(GeneralCustomerReportController::kReceivablesCount);
    box->setToolTip(counted);
    QLabel *countedNote = label(counted, box, QStringLiteral("customerReceivableNote"), QStringLiteral("color: #667085; font-size: 12px;"));
    countedNote->setWordWrap(true);
    column->addWidget(countedNote);
    column->addWidget(label(tx(u"تقادم الذمم", u"Receivables Aging", u"Alacak Yaşlandırma"), box, QStringLiteral("customerAgingTitle")));
    const CustomerAgingBuckets a = controller_->aging();
    // Caption, amount, colour and object name suffix of each tile. The suffix also ends up in the
    // style sheet selector below, where the "+" of the last caption would have a meaning of its
    // own.
    const QList<std::tuple<QString, double, QString, QString>> tiles{
        {QStringLiteral("0-30"), a.upTo30Days, QStringLiteral("#12B76A"), QStringLiteral("0_30")},
        {QStringLiteral("31-60"), a.days31To60, QStringLiteral("#0277BF"), QStringLiteral("31_60")},
        {QStringLiteral("61-90"), a.days61To90, QStringLiteral("#F79009"), QStringLiteral("61_90")},
        {QStringLiteral("+90"), a.over90Days, QStringLiteral("#EF4444"), QStringLiteral("90")}};
    auto *row = new QHBoxLayout;
    for (const auto &[caption, value, colour, key] : tiles) {
        auto *tile = new QWidget(box);
        tile->setObjectName(QStringLiteral("customerAging_") + key);
        tile->setAttribute(Qt::WA_StyledBackground);
        // Selecting by object name keeps the border on the tile; a bare rule would be inherited by
        // the labels inside it.
        tile->setStyleSheet(QStringLiteral("#%1 { border: 1px solid #E4E7EC; border-radius: 10px; }").arg(tile->objectName()));
        auto *t = new QVBoxLayout(tile);
        t->addWidget(label(caption, tile, QStringLiteral("customerAgingLabel")));
        auto *amount = label(CurrencyHelper::formatAmount(value), tile, QStringLiteral("customerAgingAmount"),
                             QStringLiteral("color: %1; font-weight: bold;").arg(colour));
        // Long amounts then do not widen their tile, and the equal stretch keeps the four tiles
        // the same width.
        amount->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        t->addWidget(amount);
        row->addWidget(tile, 1);
    }
    column->addLayout(row);
    return box;
}

QWidget *GeneralCustomerReportScreen::_chartSection(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("customerChartSection"));
    auto *column = new QVBoxLayout(box);
    // Without margins the box is exactly as wide as the chart, which the height filter relies on
    // when it asks for the chart's height by the box's width.
    column->setContentsMargins(0, 0, 0, 0);
    const QList<CustomerSalesPointModel> &points = controller_->salesPoints.get();
    // Without sales a framed text takes the chart's place; the period total below is shown in
    // either case.
    if (points.isEmpty()) {
        auto *empty = label(noItemsText(), box, QStringLiteral("customerChartEmpty"),
                            QStringLiteral("border: 1px solid #E4E7EC; border-radius: 12px; padding: 24px;"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
    } else {
        auto *chart = new CustomBarChart(customerSalesChartArgs(points), box);
        chart->setObjectName(QStringLiteral("customerChart"));
        column->addWidget(chart);
        box->installEventFilter(new ChartHeightFollowsWidth(chart, box));
    }
    auto *total = new QHBoxLayout;
    total->addWidget(label(tx(u"إجمالي مبيعات الفترة", u"Period Sales Total", u"Dönem Satış Toplamı"), box,
                           QStringLiteral("customerSalesTotalLabel")));
    total->addStretch(1);
    total->addWidget(label(CurrencyHelper::formatAmount(controller_->salesTotal.get()), box, QStringLiteral("customerSalesTotal"),
                           QStringLiteral("color: #0277BF; font-weight: bold;")));
    column->addLayout(total);
    return box;
}

QWidget *GeneralCustomerReportScreen::_listControls(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // The field is only placed here, not created: the constructor connected to it once, and that
    // connection has to hold through rebuilds.
    column->addWidget(placeSearchField(box));
    auto *row = new QHBoxLayout;
    // A guarded copy for the callbacks below, which can outlast the controller.
    QPointer<GeneralCustomerReportController> c = controller_;
    row->addWidget(toggleChip(tx(u"المدينون فقط", u"Debtors Only", u"Sadece Borçlular"), c->onlyDebtors.get(),
                              [c] {
                                  if (c)
                                      c->toggleOnlyDebtors();
                              },
                              box, QStringLiteral("customerDebtorsOnly")));
    // The chip says "show" while the state says "hide", hence the negation: with hideGuest set,
    // the chip is unselected.
    row->addWidget(toggleChip(tx(u"إظهار الزبون الطيار", u"Show Guest", u"Misafiri Göster"), !c->hideGuest.get(),
                              [c] {
                                  if (c)
                                      c->toggleHideGuest();
                              },
                              box, QStringLiteral("customerShowGuest")));
    row->addStretch(1);
    const QString byBalance = tx(u"ترتيب حسب الرصيد", u"Sort by Balance", u"Bakiyeye Göre Sırala");
    auto *sort = new QToolButton(box);
    sort->setObjectName(QStringLiteral("customerSort"));
    sort->setText(QStringLiteral("⇅"));
    sort->setToolTip(byBalance);
    sort->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(sort);
    const QList<std::pair<QString, CustomerListSort>> orders{{byBalance + QStringLiteral(" ↓"), CustomerListSort::balanceDesc},
                                                             {byBalance + QStringLiteral(" ↑"), CustomerListSort::balanceAsc},
                                                             {tx(u"اسم الزبون", u"Customer Name", u"Müşteri Adı"), CustomerListSort::nameAsc}};
    for (const auto &[text, order] : orders) {
        QAction *action = menu->addAction(text);
        action->setCheckable(true);
        // The check mark is set when the menu is built, from the order the controller holds then.
        action->setChecked(c->sort.get() == order);
        QObject::connect(action, &QAction::triggered, box, [c, order] {
            if (c)
                c->setSort(order);
        });
    }
    sort->setMenu(menu);
    row->addWidget(sort);
    column->addLayout(row);
    return box;
}

QWidget *GeneralCustomerReportScreen::_customerList(QWidget *parent, bool desktop)
{
    GeneralCustomerReportController &c = *controller_;
    // Both belong to the page built before. Left null in the loading and error cases below, they
    // tell _showList() that there is no list to refill.
    listGrid_ = nullptr;
    listEmpty_ = nullptr;
    // The bar appears only while there is nothing to show; during a reload the customers already
    // loaded stay on screen. The error below follows the same rule.
    if (c.isLoading.get() && c.customers.get().isEmpty()) {
        auto *bar = new QProgressBar(parent);
        bar->setObjectName(QStringLiteral("customerListLoading"));
        // An empty range turns the bar into a busy indicator without a percentage.
        bar->setRange(0, 0);
        return bar;
    }
    if (!c.error.get().isEmpty() && c.customers.get().isEmpty()) {
        auto *error = label(c.error.get(), parent, QStringLiteral("customerListError"), QStringLiteral("color: #EF4444;"));
        error->setWordWrap(true);
        return error;
    }
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("customerListHolder"));
    holder->setAttribute(Qt::WA_StaticContents);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto *grid = new CustomerCardGrid(desktop ? 2 : 1, holder);
    column->addWidget(grid);
    listGrid_ = grid;
    // Needs listGrid_ set and the grid inside its holder, because the empty text is added to the
    // holder's layout.
    _showList();
    return holder;
}

void GeneralCustomerReportScreen::_showList()
{
    // Without a grid the page shows the loading bar or an error, and only a full rebuild can
    // replace that with the list.
    if (!controller_ || !listGrid_) {
        scheduleRebuild();
        return;
    }
    // The cast relies on _customerList() storing a CustomerCardGrid here.
    auto *grid = static_cast<CustomerCardGrid *>(listGrid_.data());
    std::vector<qsizetype> shown = controller_->filteredIndices();
    // The text is added once and kept while the result stays empty, so further keystrokes without
    // a match do not pile up labels.
    if (shown.empty() && !listEmpty_) {
        QLabel *empty = label(noItemsText(), grid->parentWidget(), QStringLiteral("customerListEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        grid->parentWidget()->layout()->addWidget(empty);
        listEmpty_ = empty;
    } else if (!shown.empty() && listEmpty_) {
        delete listEmpty_;
    }
    // Has to come before the next statement, which moves the positions away and leaves nothing
    // reliable to test.
    grid->setVisible(!shown.empty());
    // The positions refer to this very customer list, so the two are read and passed on together.
    grid->setCustomers(controller_->customers.get(), std::move(shown));
}

QCoro::Task<void> GeneralCustomerReportScreen::_pickCustomRange()
{
    if (!controller_)
        co_return;
    // Taken before the wait: the screen can be destroyed while the dialog is open, and afterwards
    // this may no longer be touched unchecked.
    QPointer<GeneralCustomerReportScreen> self(this);
    const QDate today = Clock::now().date();
    const std::optional<DateRange> picked =
        co_await showDateRangePicker(this, QDate(2000, 1, 1), QDate(today.year() + 1, 12, 31),
                                     customerPickerInitialRange(controller_->range.get()), isRightToLeft());
    // Ends quietly when the screen or the controller has gone meanwhile, or when the dialog was
    // closed without a choice. The screen is tested first, since controller_ is its member.
    if (!self || !controller_ || !picked)
        co_return;
    // The picker yields days without a time, so both ends are passed as the midnight that begins
    // their day.
    co_await controller_->applyRange(QDateTime(picked->start, QTime(0, 0)), QDateTime(picked->end, QTime(0, 0)));
}
