#pragma once

#include "models/auth/roles.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

// The round swap badge on the rim of the pharmacy logo. A press shrinks it; a tap turns its arrows
// by half a turn and runs the action.
class _SwapBadge : public QWidget {
    Q_OBJECT
public:
    explicit _SwapBadge(std::function<void()> onTap, QWidget *parent = nullptr);

    bool isPressed() const { return pressed_; }
    double scale() const { return scale_; }
    // The arrows' turn in full turns (half a turn added per tap), and where the animation is now.
    double turns() const { return turns_; }
    double shownTurns() const { return shownTurns_; }

    // Durations of the press and turn animations (tests set 0).
    static int &pressDurationMs();
    static int &turnDurationMs();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void _setPressed(bool pressed);
    void _handleTap();

    std::function<void()> onTap_;
    bool pressed_ = false;
    double scale_ = 1.0;
    double turns_ = 0.0;
    double shownTurns_ = 0.0;
    QVariantAnimation *scaleAnim_ = nullptr;
    QVariantAnimation *turnAnim_ = nullptr;
};

// The pharmacy logo of the header with the quick switch: when the user has two or more pharmacies
// and the device is not a shared terminal, a badge on the logo's rim opens the list of the user's
// pharmacies, and picking another, active one runs the switch action with that role.
class QuickPharmacySwitcher : public QWidget {
    Q_OBJECT
public:
    using SwitchAction = std::function<QCoro::Task<void>(QWidget *context, Roles role)>;

    QuickPharmacySwitcher(QWidget *child, std::optional<QList<Roles>> roles, std::optional<QString> currentRoleId,
                          SwitchAction onSwitch, QWidget *parent = nullptr);

    // New roles or a new current role (after a profile refresh or a switch).
    void setRoles(std::optional<QList<Roles>> roles, std::optional<QString> currentRoleId);

    // The roles that carry a pharmacy, in their order; none without roles.
    static QList<Roles> pharmaciesOf(const std::optional<QList<Roles>> &roles);
    // The badge centre for a logo of that size: on the rim, 45 degrees below the horizontal on the
    // start side.
    static QPointF _rimPoint(const QSizeF &size, Qt::LayoutDirection direction);
    // The circular logo of a menu row: the network image, or the pharmacy icon when blank.
    static QWidget *_logo(const std::optional<QString> &address, QWidget *parent);

    QWidget *child() const { return child_; }
    _SwapBadge *badge() const { return badge_; }
    bool badgeShown() const;

    // Opens the menu of pharmacies and handles the pick.
    QCoro::Task<void> _openList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void place();

    QPointer<QWidget> child_;
    std::optional<QList<Roles>> roles_;
    std::optional<QString> currentRoleId_;
    SwitchAction onSwitch_;
    _SwapBadge *badge_ = nullptr;
};

// The menu of the switcher: one row per pharmacy, finished() once with the picked index or -1.
class _PharmacyMenu : public QFrame {
    Q_OBJECT
public:
    _PharmacyMenu(const QList<Roles> &pharmacies, const std::optional<QString> &currentRoleId, QWidget *parent);
    // Opens with its start edge at the anchor's start, its top at the anchor.
    void popupAt(const QPoint &globalAnchor, int anchorWidth, Qt::LayoutDirection direction);
    void pick(int index);

signals:
    void finished(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int picked_ = -1;
    bool finished_ = false;
};
