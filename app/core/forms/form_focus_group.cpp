/*
 * Keeps the enrolled fields and works out, from their places on screen, which one comes next,
 * before or last in the same window. The order is computed on demand and cached for one window at
 * a time. Enrolling, withdrawing, enabling and layout events of a field drop the cache and
 * schedule a delayed recheck, whose signal makes the fields ask again. The member list owns the
 * members; the cached order only borrows their pointers. The free functions move the focus through
 * the root group and scroll its target into view.
 */
#include "core/forms/form_focus_group.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

std::optional<QRect> FormFocusMember::rect() const
{
    if (!node || !node->isVisible() || node->width() <= 0 || node->height() <= 0)
        return std::nullopt;
    const QPoint topLeft = node->mapToGlobal(QPoint(0, 0));
    return QRect(topLeft, node->size());
}

// Sorts by the top edge, then cuts the list into rows. Each row is measured against its first
// member alone, so a run of slightly lower fields cannot stretch one row down the page. Members
// without a rectangle are left out of the result.
QList<FormFocusMember *> orderFormFocusMembers(const QList<FormFocusMember *> &members)
{
    struct Placed {
        FormFocusMember *member;
        QRect rect;
    };
    QList<Placed> placed;
    for (FormFocusMember *m : members) {
        if (auto r = m->rect())
            placed.append({m, *r});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        if (a.rect.top() != b.rect.top())
            return a.rect.top() < b.rect.top();
        return a.rect.left() < b.rect.left();
    });
    QList<FormFocusMember *> order;
    qsizetype i = 0;
    while (i < placed.size()) {
        const Placed anchor = placed[i];
        QList<Placed> row{anchor};
        qsizetype j = i + 1;
        for (; j < placed.size(); ++j) {
            const QRect &r = placed[j].rect;
            // A field joins the row when the overlap is more than half of the smaller height. For
            // an anchor at top 100 and height 40, a field of the same height at 110 overlaps by
            // 30, and 60 > 40 keeps it in the row; at 120 it overlaps by 20, and 40 <= 40 starts a
            // new row.
            const int overlap = std::min(anchor.rect.top() + anchor.rect.height(), r.top() + r.height())
                                - std::max(anchor.rect.top(), r.top());
            const int smaller = std::min(anchor.rect.height(), r.height());
            if (smaller <= 0 || overlap <= 0 || overlap * 2 <= smaller)
                break;
            row.append(placed[j]);
        }
        if (row.size() > 1) {
            const bool rtl = anchor.member->node && anchor.member->node->layoutDirection() == Qt::RightToLeft;
            std::stable_sort(row.begin(), row.end(), [rtl](const Placed &a, const Placed &b) {
                // Right to left compares right edges, so fields of different widths are ordered by
                // where each begins for the reader.
                if (rtl)
                    return a.rect.left() + a.rect.width() > b.rect.left() + b.rect.width();
                return a.rect.left() < b.rect.left();
            });
        }
        for (const Placed &p : row)
            order.append(p.member);
        i = j;
    }
    return order;
}

FormFocusGroup &FormFocusGroup::root()
{
    static FormFocusGroup *instance = new FormFocusGroup(QCoreApplication::instance());
    return *instance;
}

FormFocusGroup::FormFocusGroup(QObject *parent) : QObject(parent) {}

FormFocusGroup::~FormFocusGroup()
{
    qDeleteAll(members_);
}

FormFocusMember *FormFocusGroup::memberOf(QWidget *node) const
{
    for (FormFocusMember *m : members_) {
        if (m->node == node)
            return m;
    }
    return nullptr;
}

FormFocusMember *FormFocusGroup::enrol(QWidget *node)
{
    FormFocusMember *member = memberOf(node);
    if (!member) {
        member = new FormFocusMember{node, node->window(), true};
        members_.append(member);
        connect(node, &QObject::destroyed, this, [this, node] { withdraw(node); });
        node->installEventFilter(this);
    }
    _invalidate();
    return member;
}

void FormFocusGroup::setEnabled(QWidget *node, bool enabled)
{
    if (FormFocusMember *m = memberOf(node)) {
        m->enabled = enabled;
        _invalidate();
    }
}

void FormFocusGroup::withdraw(QWidget *node)
{
    for (qsizetype i = 0; i < members_.size(); ++i) {
        FormFocusMember *m = members_[i];
        // When a widget is destroyed, its QPointer is cleared before the signal that leads here,
        // so it no longer matches node; the null test is what finds that member.
        if (m->node == node || m->node.isNull()) {
            // Stepping back keeps the member that moves into this slot from being skipped.
            members_.removeAt(i--);
            cachedOrder_.removeAll(m);
            if (m->node)
                m->node->removeEventFilter(this);
            delete m;
            _invalidate();
        }
    }
}

void FormFocusGroup::dispose()
{
    // From here on no recheck is scheduled, and one already queued returns without emitting.
    disposed_ = true;
    qDeleteAll(members_);
    members_.clear();
    cachedOrder_.clear();
    cacheValid_ = false;
}

bool FormFocusGroup::canFocus(const FormFocusMember *member)
{
    const QWidget *w = member->node;
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

QList<FormFocusMember *> FormFocusGroup::_orderedIn(QWidget *route)
{
    if (cacheValid_ && cachedRoute_ == route)
        return cachedOrder_;
    QList<FormFocusMember *> ofRoute;
    for (FormFocusMember *m : members_) {
        if (m->currentRoute() == route)
            ofRoute.append(m);
    }
    cachedOrder_ = orderFormFocusMembers(ofRoute);
    cachedRoute_ = route;
    cacheValid_ = true;
    return cachedOrder_;
}

QList<FormFocusMember *> FormFocusGroup::_orderedFor(FormFocusMember *member)
{
    QList<FormFocusMember *> order = _orderedIn(member->currentRoute());
    // A member that has a rectangle but is not in the order means the cache is older than the
    // layout, so the order is built once more. A hidden member has no rectangle and stays out.
    if (!order.contains(member) && member->rect()) {
        cacheValid_ = false;
        order = _orderedIn(member->currentRoute());
    }
    return order;
}

QWidget *FormFocusGroup::_step(QWidget *node, int direction)
{
    FormFocusMember *member = memberOf(node);
    if (!member)
        return nullptr;
    const QList<FormFocusMember *> order = _orderedFor(member);
    const qsizetype at = order.indexOf(member);
    if (at < 0)
        return nullptr;
    // There is no wrap at the ends: with A, a disabled B and C, the step after A is C and the one
    // after C is null.
    for (qsizetype i = at + direction; i >= 0 && i < order.size(); i += direction) {
        if (order[i]->enabled && canFocus(order[i]))
            return order[i]->node;
    }
    return nullptr;
}

QWidget *FormFocusGroup::nextAfter(QWidget *node) { return _step(node, +1); }
QWidget *FormFocusGroup::previousBefore(QWidget *node) { return _step(node, -1); }

bool FormFocusGroup::isLastField(QWidget *node)
{
    FormFocusMember *member = memberOf(node);
    if (!member)
        return false;
    const QList<FormFocusMember *> order = _orderedFor(member);
    // The first field from the end that can take the focus decides: with A, B and a disabled C it
    // is B. When none can, no field is last.
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        if (order[i]->enabled && canFocus(order[i]))
            return order[i] == member;
    }
    return false;
}

bool FormFocusGroup::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::LayoutDirectionChange:
        _invalidate();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FormFocusGroup::_invalidate()
{
    cacheValid_ = false;
    _scheduleLastFieldRecheck();
}

void FormFocusGroup::_scheduleLastFieldRecheck()
{
    // A burst of moves and resizes while a layout settles ends in one recheck.
    if (recheckScheduled_ || disposed_)
        return;
    recheckScheduled_ = true;
    QTimer::singleShot(0, this, [this] { _recheck(); });
}

void FormFocusGroup::_recheck()
{
    // Cleared before the signal, so that a change made by a receiver can schedule another recheck.
    recheckScheduled_ = false;
    if (disposed_)
        return;
    cacheValid_ = false;
    // The window of the focused member, else the first member's window that is active.
    QWidget *route = nullptr;
    QWidget *focused = QApplication::focusWidget();
    for (FormFocusMember *m : members_) {
        if (m->node && m->node == focused) {
            route = m->currentRoute();
            break;
        }
    }
    if (!route) {
        for (FormFocusMember *m : members_) {
            if (m->currentRoute() && m->currentRoute()->isActiveWindow()) {
                route = m->currentRoute();
                break;
            }
        }
    }
    QWidget *last = nullptr;
    if (route) {
        const QList<FormFocusMember *> order = _orderedIn(route);
        for (qsizetype i = order.size() - 1; i >= 0 && !last; --i) {
            if (order[i]->enabled && canFocus(order[i]))
                last = order[i]->node;
        }
    }
    // Fields re-ask whether they are last after every recheck: layout changes move the last field too.
    lastTargetable_ = last;
    emit changed();
}

bool advanceFormFocus(QWidget *node, QWidget *explicitNext)
{
    QWidget *target = explicitNext ? explicitNext : FormFocusGroup::root().nextAfter(node);
    // An explicit target that cannot take the focus gives false; the next field in order is not
    // tried instead.
    if (!target || !target->isVisible() || !target->isEnabled() || target->focusPolicy() == Qt::NoFocus)
        return false;
    target->setFocus(Qt::TabFocusReason);
    revealFocusedField(target);
    return true;
}

void submitFormFocus(QWidget *node)
{
    if (node)
        node->clearFocus();
}

void revealFocusedField(QWidget *node)
{
    QPointer<QWidget> field(node);
    QTimer::singleShot(0, node, [field] {
        if (!field)
            return;
        QScrollArea *area = nullptr;
        for (QWidget *w = field->parentWidget(); w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget() || !area->viewport())
            return;
        QWidget *viewport = area->viewport();
        const QPoint top = field->mapTo(viewport, QPoint(0, 0));
        if (top.y() >= 0 && top.y() + field->height() <= viewport->height())
            return;
        QScrollBar *bar = area->verticalScrollBar();
        const int contentTop = field->mapTo(area->widget(), QPoint(0, 0)).y();
        // Puts the field 35 % down the viewport: at 1000 in the content, with a viewport 400 high,
        // the bar goes to 1000 - 140 = 860. A field at 50 would give -90 and is held at the bar's
        // minimum.
        const int target = std::clamp(int(std::lround(contentTop - 0.35 * viewport->height())), bar->minimum(),
                                      bar->maximum());
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(220);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        // No start value is set, so the animation runs from the bar's current position.
        animation->setEndValue(target);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}
