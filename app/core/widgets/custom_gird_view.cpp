/*
 * Shows departments as tappable cards in equal columns, their number set by the window class and
 * the item count. setItems() replaces the cards and places them, and a resize places them again.
 * heightForWidth() and layoutCards() share the same columns, ratio and gaps, so the height asked
 * of the parent layout matches the rows drawn.
 */
#include "core/widgets/custom_gird_view.h"

#include "core/localization/app_language.h"
#include "core/routers/navigation_routes.h"
#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_tappable.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// One card: the title centred, scaled down to fit, on the card decoration with a quiet border.
class DepartmentCard : public AppTappable {
public:
    // The action is set in the body because it captures this and reads item_. A card that is not
    // ready still takes taps, but answers with a message instead of navigating.
    DepartmentCard(DepartmentEntity item, QWidget *parent) : AppTappable(nullptr, {}, {}, parent), item_(std::move(item))
    {
        setObjectName(QStringLiteral("department_card"));
        setAccessibleName(item_.title);
        setOnTap([this] {
            if (item_.isNotReady)
                AppSnackBar::info(tx(u"قريباً!", u"Coming soon!", u"Yakında!"), std::nullopt, this);
            else
                NavigationRoutes::jumpByRouteName(item_.routeName);
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (item_.isNotReady)
            p.setOpacity(0.55);
        BoxDecoration d = StyleHelper::buildBoxDecoration();
        d.borderColor = ColorsManager::lightGray50();
        d.borderWidth = 1;
        d.paint(p, rect());
        const bool desktop = Responsive::isDesktop(this);
        const QRectF inner = QRectF(rect()).adjusted(8, desktop ? 17 : 14, -8, desktop ? -17 : -14);
        QFont f = appFont(desktop ? 16 : 12, 600);
        const double natural = QFontMetricsF(f).horizontalAdvance(item_.title);
        // Shrinks the font in proportion to the overflow: on desktop, a 200 px title in 150 px of
        // room gets 16 * 150 / 200 = 12 px. The size stops at 6 px.
        if (natural > inner.width() && natural > 0)
            setFontPixelSize(f, std::max(6.0, (desktop ? 16 : 12) * inner.width() / natural));
        p.setFont(f);
        p.setPen(ColorsManager::blackLight900());
        p.drawText(inner, Qt::AlignCenter, item_.title);
    }

private:
    DepartmentEntity item_;
};

} // namespace

CustomGirdView::CustomGirdView(QList<DepartmentEntity> items, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomGirdView"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setItems(std::move(items));
}

void CustomGirdView::setItems(QList<DepartmentEntity> items)
{
    items_ = std::move(items);
    rebuild();
}

void CustomGirdView::rebuild()
{
    // deleteLater() keeps the old cards alive until control is back in the event loop, so hide()
    // takes them off the screen at once.
    for (QWidget *w : std::as_const(cards_)) {  // a tap on one may be what asked for this
        w->hide();
        w->deleteLater();
    }
    cards_.clear();
    for (const DepartmentEntity &item : items_) {
        auto *card = new DepartmentCard(item, this);
        // A child added to a parent already on screen stays hidden until it is shown.
        card->show();
        cards_.append(card);
    }
    updateGeometry();
    // Called directly, since new items need not change the widget's size and so may bring no
    // resize event.
    layoutCards();
}

int CustomGirdView::columns() const
{
    const int wanted = Responsive::isDesktop(this) ? 4 : Responsive::isTablet(this) ? 3 : 2;
    // Two items on a desktop fill two wide columns rather than half of four. An empty list gives
    // 0, which callers must test before dividing by it.
    return std::min<int>(wanted, items_.size());
}

double CustomGirdView::aspectRatio() const { return Responsive::isDesktop(this) && items_.size() < 3 ? 4.5 : 3.0; }

int CustomGirdView::rowSpacing() const { return Responsive::isDesktop(this) ? 24 : 16; }

int CustomGirdView::columnSpacing() const { return Responsive::isDesktop(this) ? 24 : 17; }

int CustomGirdView::heightForWidth(int w) const
{
    const int cols = columns();
    if (cols == 0)
        return 0;
    // Rounds up: 5 items in 4 columns give (5 + 3) / 4 = 2 rows. On a desktop 1272 px wide, each
    // card is (1272 - 72) / 4 = 300 px wide and 100 px tall, so the total is 200 + 24 = 224 px.
    const int rows = int((items_.size() + cols - 1) / cols);
    const double cardWidth = (w - (cols - 1) * columnSpacing()) / double(cols);
    return int(std::ceil(rows * cardWidth / aspectRatio() + (rows - 1) * rowSpacing()));
}

QSize CustomGirdView::sizeHint() const
{
    const int w = std::max(width(), 360);
    return {w, heightForWidth(w)};
}

void CustomGirdView::resizeEvent(QResizeEvent *) { layoutCards(); }

void CustomGirdView::layoutCards()
{
    const int cols = columns();
    if (cols == 0)
        return;
    const double cardWidth = (width() - (cols - 1) * columnSpacing()) / double(cols);
    const double cardHeight = cardWidth / aspectRatio();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < cards_.size(); ++i) {
        const int r = i / cols, c = i % cols;
        // setGeometry() does not mirror by itself: right to left with three columns, the first
        // card goes to column 2, at the right edge.
        const int visualColumn = rtl ? cols - 1 - c : c;
        // Each position is rounded from the exact sizes, so rounding errors do not add up along a
        // row.
        cards_[i]->setGeometry(int(std::lround(visualColumn * (cardWidth + columnSpacing()))), int(std::lround(r * (cardHeight + rowSpacing()))),
                               int(std::lround(cardWidth)), int(std::lround(cardHeight)));
    }
}
