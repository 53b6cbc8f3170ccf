#pragma once

#include "core/widgets/app_tappable.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One label-and-value cell of a compact list card.
struct AppCompactStat {
    QString label;
    QString value;
    std::optional<QColor> valueColor;  // none: the normal text colour
};

// A one-line card of a narrow list: the title and subtitle, a few stat cells, optional action chips
// and a chevron. A muted card (struck off) has a red border, an optional red label and is drawn at
// 60 % opacity. The whole card is one tap target.
class AppCompactListCard : public AppTappable {
    Q_OBJECT
public:
    struct Args {
        QString title;
        std::optional<QString> subtitle;
        QList<AppCompactStat> stats;
        QList<QWidget *> actions;  // the card takes them over
        std::function<void()> onTap;
        bool muted = false;
        std::optional<QString> mutedLabel;
        int titleFlex = 3;
        bool showChevron = true;
    };
    explicit AppCompactListCard(Args args, QWidget *parent = nullptr);

    bool isMuted() const { return muted_; }
    QColor borderColor() const;
    qreal opacity() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool muted_;
};
