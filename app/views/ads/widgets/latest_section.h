#pragma once

#include "controllers/ads/ads_controller.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QHBoxLayout;

// One picture card of a latest section: the picture filling it, a vertical shade and the title in a
// translucent caption box along the bottom.
class LatestCard : public QWidget {
    Q_OBJECT
public:
    LatestCard(const AdsEntity &item, bool desktop, QWidget *parent = nullptr);
    QString title() const { return title_; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QString title_;
    bool desktop_;
    QWidget *picture_;
    QWidget *overlay_;
};

// The home feed's strip of the latest ads or products: a heading with its action chip and up to five
// picture cards. On desktop a rail 280 high whose cards take their picture's shape; narrower, a pager
// of upright cards with the next one peeking in.
class LatestSection : public QWidget {
    Q_OBJECT
public:
    LatestSection(QString title, QString actionLabel, QList<AdsEntity> items, std::function<void()> action,
                  QWidget *parent = nullptr);

    // A new items list: pictures without a measured shape are measured.
    void setItems(QList<AdsEntity> items);
    const QList<AdsEntity> &items() const { return items_; }

    // Width divided by height of each measured picture (0.75 after a failure), by trimmed reference.
    const QHash<QString, double> &aspectCache() const { return aspects_; }
    double _aspectOf(const AdsEntity &item) const;
    bool showsRail() const { return rail_; }
    // The cards' sizes as laid out now (rail or pager).
    QList<QSizeF> cardSizes() const;
    double pagerHeight() const;

    static constexpr double kRailHeight = 280;
    // The rail card of a picture of this aspect in a section of this width.
    static double railCardWidth(double aspect, double sectionWidth);
    static double pagerHeightFor(double sectionWidth) { return (sectionWidth * 0.94 - 10) * 4 / 3; }
    static double pagerCardWidthFor(double sectionWidth) { return (sectionWidth - 32) * 0.94 - 10; }

protected:
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void _resolveAspects();
    void rebuild();
    void relayout();

    QString title_, actionLabel_;
    QList<AdsEntity> items_;
    std::function<void()> action_;
    QHash<QString, double> aspects_;
    QScrollArea *strip_ = nullptr;
    QWidget *row_ = nullptr;
    QList<LatestCard *> cards_;
    bool rail_ = true;
    int builtWidth_ = -1;
};
