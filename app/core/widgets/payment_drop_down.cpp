/*
 * Opens a panel of payments from a trigger button and filters it while the user types. toggle
 * builds the card, search field and scroll area inside a DropdownOverlay, then fillRows draws the
 * entries of shown_. Typing goes through search, which recomputes shown_ from items_ and refills
 * the rows. Every way of closing ends in removePanel, which clears overlay_ and rows_ together; a
 * set overlay_ is what counts as open.
 */
#include "core/widgets/payment_drop_down.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/btn_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/my_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

PaymentDropDown::PaymentDropDown(QList<PaymentItem> items, QString searchHint, QString title, QWidget *parent)
    : QWidget(parent), items_(std::move(items)), searchHint_(std::move(searchHint)), title_(std::move(title)), shown_(items_)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    BtnWidget::Args a;
    a.icon = QStringLiteral("time");
    a.bordered = true;
    a.enabled = true;
    a.onTap = [this] { toggle(); };
    auto *b = new BtnWidget(std::move(a), this);
    b->setObjectName(QStringLiteral("payment_trigger"));
    trigger_ = b;
    l->addWidget(b);
}

PaymentDropDown::~PaymentDropDown()
{
    removePanel();
}

// Phones get 80% of the width and desktops 27%, but no less than 150. On a desktop 1920 gives 518,
// while 400 gives 108 and is raised to 150.
int PaymentDropDown::panelWidth(int screenWidth, bool desktop)
{
    if (!desktop)
        return int(screenWidth * 0.8);
    return std::clamp(int(screenWidth * 0.27), 150, screenWidth + 40);
}

QWidget *PaymentDropDown::panel() const
{
    return overlay_ ? overlay_->card() : nullptr;
}

// Matches the lowered term anywhere in the amount, number or date; an empty term keeps every item.
// With the panel closed only shown_ changes, as fillRows has no rows to fill.
void PaymentDropDown::search(const QString &text)
{
    const QString term = text.toLower();
    shown_.clear();
    for (const PaymentItem &item : items_)
        if (term.isEmpty() || item.amount.toLower().contains(term) || item.number.toLower().contains(term)
            || item.date.toLower().contains(term))
            shown_ << item;
    fillRows();
}

void PaymentDropDown::toggle()
{
    if (overlay_) {
        removePanel();
        return;
    }
    // The new search field starts empty, so a filter left from the last opening is dropped.
    shown_ = items_;
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("payment_panel"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#payment_panel{background:%1;border:2px solid %2;border-radius:12px;}")
                            .arg(ColorsManager::white().name(QColor::HexArgb), ColorsManager::backgroundLightWhiteColor().name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(8, 8, 8, 8);
    MyTextField::Args a;
    a.hintText = searchHint_;
    a.prefixIcon = QStringLiteral("search-normal");
    a.onChanged = [this](const QString &t) { search(t); };
    auto *searchField = new MyTextField(std::move(a), card);
    searchField->setObjectName(QStringLiteral("payment_search"));
    column->addWidget(searchField);
    column->addSpacing(8);
    auto *scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical{width:12px;} QScrollBar::handle:vertical{background:%1;border-radius:6px;}")
                                                   .arg(ColorsManager::brandBlue().name(QColor::HexArgb)));
    scroll->setMaximumHeight(300);
    auto *inner = new QWidget;
    rows_ = new QVBoxLayout(inner);
    rows_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(inner);
    column->addWidget(scroll);
    QWidget *win = window();
    // The trigger's position is asked from the overlay below, so it has to exist before the card
    // is placed.
    overlay_ = new DropdownOverlay(this, card);
    connect(overlay_, &DropdownOverlay::dismissed, this, &PaymentDropDown::removePanel);
    // Filled before placing, because the card's size hint is read for its height.
    fillRows();
    const bool desktop = Responsive::isDesktop(this);
    const int w = panelWidth(win->width(), desktop);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool purchaseOrder = title_ == QStringLiteral("Purchase Order") || title_ == QStringLiteral("طلبية الشراء");
    // The sideways shift is a share of the window: 20% for purchase orders on a desktop, 12%
    // otherwise. It goes right in right to left and left in left to right. The title is compared
    // with its English and Arabic wording, so a changed wording falls back to 12%.
    int dx = purchaseOrder && desktop ? int(win->width() / 100.0 * 20) : int(win->width() * 0.12);
    if (!rtl)
        dx = -dx;
    const QPoint at = overlay_->rectOf(trigger_).topLeft();
    // In right to left the panel is lined up by the trigger's right edge. Take a phone window of
    // 400 with a trigger 40 wide at x 340: w is 320, dx is 48 and left is 340 + 40 - 320 + 48 =
    // 108, which the clamp below pulls back to 80.
    const int left = rtl ? at.x() + trigger_->width() - w + dx : at.x() + dx;
    // The inner max keeps the clamp's upper bound from falling below 0 when the panel is wider
    // than the window. The height is the hint plus 300, up to 400, so any hint of 100 or more
    // gives 400.
    card->setGeometry(std::clamp(left, 0, std::max(0, win->width() - w)), at.y() + 60, w, std::min(400, card->sizeHint().height() + 300));
    card->show();
    searchField->setFocus();
}

void PaymentDropDown::fillRows()
{
    if (!rows_)
        return;
    // takeAt hands over the layout item but not its widget, so both are disposed of here. Old rows
    // are hidden first, as deleteLater leaves them alive until the event loop runs. The closing
    // stretch has no widget and goes with its item.
    while (QLayoutItem *item = rows_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const PaymentItem &item : shown_) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("payment_row"));
        auto *h = new QHBoxLayout(row);
        auto *text = new QVBoxLayout;
        // The three values are filled in one pass, so a percent sign and digit inside the title or
        // amount is not taken for a placeholder.
        auto *line = new QLabel(QStringLiteral("%1  %2 - %3").arg(title_, item.amount, item.number), row);
        text->addWidget(line);
        text->addWidget(new QLabel(item.date, row));
        h->addLayout(text, 1);
        const bool desktop = Responsive::isDesktop(this);
        for (const QString &name : {QStringLiteral("printer"), QStringLiteral("export")}) {
            BtnWidget::Args a;
            a.icon = name;
            if (name == QStringLiteral("printer")) {
                a.iconColor = ColorsManager::white();
                a.background = ColorsManager::brandBlue();
            }
            a.verticalPadding = a.horizontalPadding = 6;
            // each button only closes the panel; the panel goes after the tap has been handled
            a.onTap = [this] { QTimer::singleShot(0, this, &PaymentDropDown::removePanel); };
            auto *b = new BtnWidget(std::move(a), row);
            b->setObjectName(QStringLiteral("payment_row_") + name);
            h->addWidget(b);
            if (name == QStringLiteral("printer"))
                h->addSpacing(desktop ? int(window()->width() / 100.0) : 8);
        }
        rows_->addWidget(row);
        row->show();
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    rows_->addStretch();
}

// Does nothing when already closed, so the toggle, the overlay's dismissal, a row button and the
// destructor may each call it. The overlay is deleted later because its own signal may be running;
// rows_ belongs to it and must not be used afterwards.
void PaymentDropDown::removePanel()
{
    if (overlay_) {
        overlay_->hide();
        overlay_->deleteLater();
        overlay_ = nullptr;
        rows_ = nullptr;
    }
}
