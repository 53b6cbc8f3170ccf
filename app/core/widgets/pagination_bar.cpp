#include "core/widgets/pagination_bar.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/widgets/app_tappable.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
// The rounded chip body both chip kinds share.
void paintChipBody(QPainter &p, const QWidget *chip, const QColor &fill)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(chip->rect()), 8, 8);
    p.fillPath(path, fill);
}

void addShadow(QWidget *w)
{
    auto *shadow = new QGraphicsDropShadowEffect(w);
    shadow->setColor(withOpacity(Qt::black, 0.04));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(8);
    w->setGraphicsEffect(shadow);
}

// A square tap target with an icon: full opacity when enabled, half when not; disabled ignores taps.
class NavChip : public AppTappable {
public:
    NavChip(const QString &icon, const QString &tip, bool enabled, Callback onTap, std::optional<QColor> iconColor)
        : AppTappable(nullptr, enabled ? std::move(onTap) : Callback{}), enabled_(enabled)
    {
        setToolTip(tip);
        setFixedSize(38, 38);
        addShadow(this);
        pixmap_ = ImageHelper::appSvgImage(icon, iconColor, 18, 18);
    }
    bool isChipEnabled() const { return enabled_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintChipBody(p, this, ColorsManager::grayScaleLight100());
        p.setOpacity(enabled_ ? 1.0 : 0.5);
        const QRect iconRect(10, 10, 18, 18);
        p.drawPixmap(iconRect, pixmap_);
    }

private:
    bool enabled_;
    QPixmap pixmap_;
};

class PageChip : public AppTappable {
public:
    PageChip(int page, bool current, Callback onTap)
        : AppTappable(nullptr, current ? Callback{} : std::move(onTap)), page_(page), current_(current)
    {
        setObjectName(QStringLiteral("page_chip_%1").arg(page));
        addShadow(this);
    }
    bool isCurrent() const { return current_; }
    QSize sizeHint() const override
    {
        QFontMetrics fm(appFont(14, 600));
        return {fm.horizontalAdvance(QString::number(page_)) + 28, fm.height() + 18};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintChipBody(p, this, current_ ? ColorsManager::brandBlue() : ColorsManager::grayLight100());
        p.setFont(appFont(14, 600));
        p.setPen(current_ ? ColorsManager::white() : ColorsManager::blackText());
        p.drawText(rect(), Qt::AlignCenter, QString::number(page_));
    }

private:
    int page_;
    bool current_;
};
}

PaginationBar::PaginationBar(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("pagination_bar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    range_ = new QLabel(this);
    range_->setObjectName(QStringLiteral("pagination_range"));
    TextStyle{ColorsManager::grayLight500(), 16, 400}.applyTo(range_);
    range_->setMinimumWidth(0);
    range_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(range_, 1);
    rebuild();
}

void PaginationBar::setArgs(Args args)
{
    args_ = std::move(args);
    rebuild();
}

int PaginationBar::totalPages() const
{
    if (args_.pageSize <= 0)
        return 1;
    return std::max(1, (args_.totalItems + args_.pageSize - 1) / args_.pageSize);
}

QList<int> PaginationBar::visiblePages(int current, int total, int most)
{
    QList<int> pages;
    if (total <= most) {
        for (int i = 1; i <= total; ++i)
            pages.append(i);
        return pages;
    }
    int start = std::clamp(current - most / 2, 1, total - most + 1);
    const int end = std::clamp(start + most - 1, 1, total);
    if (end - start + 1 < most)
        start = std::clamp(end - most + 1, 1, total);
    for (int i = start; i <= end; ++i)
        pages.append(i);
    return pages;
}

QString PaginationBar::rangeText() const
{
    const int from = args_.totalItems == 0 ? 0 : (args_.currentPage - 1) * args_.pageSize + 1;
    const int to = std::clamp(args_.currentPage * args_.pageSize, 0, args_.totalItems);
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(tx(u"يعرض الجدول", u"Displays the table", u"Tabloyu görüntüler"))
        .arg(from)
        .arg(tx(u"إلى", u"to", u"ile"))
        .arg(to)
        .arg(tx(u"من أصل", u"Out of", u"dışında"))
        .arg(args_.totalItems);
}

void PaginationBar::rebuild()
{
    setLayoutDirection(args_.textDirection);
    range_->setText(rangeText());
    range_->setToolTip(range_->text());
    if (buttons_)
        buttons_->deleteLater();
    buttons_ = new QWidget(this);
    buttons_->setObjectName(QStringLiteral("pagination_buttons"));
    auto *row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const int current = args_.currentPage;
    const int total = totalPages();
    auto go = [this](int page) {
        return [this, page] {
            if (args_.onPageChanged)
                args_.onPageChanged(page);
        };
    };
    auto nav = [&](const char *name, const QString &icon, const QString &tip, bool enabled, int page,
                   std::optional<QColor> color) {
        auto *chip = new NavChip(icon, tip, enabled, go(page), color);
        chip->setObjectName(QString::fromLatin1(name));
        chip->setEnabled(enabled);
        row->addWidget(chip);
    };
    nav("pagination_first", QStringLiteral("page-link-double-right"), tx(u"الأول", u"the first", u"ilk"), current > 1, 1,
        ColorsManager::blackText());
    nav("pagination_previous", QStringLiteral("page-link-right"), tx(u"السابق", u"the previous", u"önceki"),
        current > 1, current - 1, ColorsManager::blackText());
    for (int page : visiblePages(current, total, args_.maxVisiblePages)) {
        auto *chip = new PageChip(page, page == current, go(page));
        row->addWidget(chip);
    }
    nav("pagination_next", QStringLiteral("page-link-left"), tx(u"التالي", u"the next", u"sonraki"), current < total,
        current + 1, std::nullopt);
    nav("pagination_last", QStringLiteral("page-link-double-left"), tx(u"الأخير", u"The last", u"son"),
        current < total, total, std::nullopt);
    static_cast<QHBoxLayout *>(layout())->addWidget(buttons_, 0);
}

void PaginationBar::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(e);
}
