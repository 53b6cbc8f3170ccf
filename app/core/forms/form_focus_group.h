#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

// One enrolled field: its widget (the focus node and its place on screen), the window it belongs to (its
// route: a screen's window or a dialog; followed when the field is reparented) and whether traversal may
// focus it.
struct FormFocusMember {
    QPointer<QWidget> node;
    QPointer<QWidget> route;
    bool enabled = true;

    QWidget *currentRoute() const { return node ? node->window() : route.data(); }

    // The field's rectangle in global coordinates; none while hidden, unlaid or empty.
    std::optional<QRect> rect() const;
};

// Fields in on-screen order: rows from top to bottom, and within a row by the reading direction at the
// row's first field (right to left in Arabic).
QList<FormFocusMember *> orderFormFocusMembers(const QList<FormFocusMember *> &members);

// The registry of the focusable fields on screen: computes their order per window and answers which field
// comes next or before and which one is last. Fields of a dialog and of the screen below are ordered apart.
class FormFocusGroup : public QObject {
    Q_OBJECT
public:
    static FormFocusGroup &root();

    explicit FormFocusGroup(QObject *parent = nullptr);
    ~FormFocusGroup() override;

    FormFocusMember *enrol(QWidget *node);
    void setEnabled(QWidget *node, bool enabled);
    void withdraw(QWidget *node);
    QWidget *nextAfter(QWidget *node);
    QWidget *previousBefore(QWidget *node);
    bool isLastField(QWidget *node);
    void dispose();

protected:
    // Showing, hiding, moving or resizing a field changes the order.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The last targetable field changed: fields update their action.
    void changed();

private:
    FormFocusMember *memberOf(QWidget *node) const;
    QList<FormFocusMember *> _orderedIn(QWidget *route);
    QList<FormFocusMember *> _orderedFor(FormFocusMember *member);
    QWidget *_step(QWidget *node, int direction);
    void _invalidate();
    void _scheduleLastFieldRecheck();
    void _recheck();
    static bool canFocus(const FormFocusMember *member);

    QList<FormFocusMember *> members_;
    QList<FormFocusMember *> cachedOrder_;
    QPointer<QWidget> cachedRoute_;
    bool cacheValid_ = false;
    bool recheckScheduled_ = false;
    bool disposed_ = false;
    QPointer<QWidget> lastTargetable_;
};

// Moves the focus to explicitNext, or else to the next field; false when there is none that can take it.
bool advanceFormFocus(QWidget *node, QWidget *explicitNext = nullptr);
// The form is complete: the field gives up the focus.
void submitFormFocus(QWidget *node);
// After the current event, scrolls the field into view when it is not fully visible (35 % down, 220 ms).
void revealFocusedField(QWidget *node);
