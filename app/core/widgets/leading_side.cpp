/*
 * Pins a label's text to an absolute left or right, worked out from a side stored as a property on
 * the label and from its layout direction. An event filter owned by the label repeats this when
 * the direction changes. The property also tells that a filter is in place, so a later call
 * changes the side without adding another.
 */
#include "core/widgets/leading_side.h"

#include <QEvent>
#include <QLabel>
#include <QVariant>

namespace {
// The side a label keeps its text on: 1 the leading side, 2 the trailing side.
const char *const kKept = "kaveloKeptSide";
constexpr int kLeading = 1;
constexpr int kTrailing = 2;

void align(QLabel *label)
{
    const bool trailing = label->property(kKept).toInt() == kTrailing;
    // Right-to-left and leading (true != false) gives right, right-to-left and trailing gives
    // left; the vertical part stays as it was.
    const bool right = (label->layoutDirection() == Qt::RightToLeft) != trailing;
    label->setAlignment((label->alignment() & Qt::AlignVertical_Mask) | (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
}

class SideKeeper : public QObject {
public:
    explicit SideKeeper(QLabel *label) : QObject(label), label_(label) { label->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == label_ && event->type() == QEvent::LayoutDirectionChange)
            align(label_);
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *label_;
};

void keep(QLabel *label, int side)
{
    const bool kept = label->property(kKept).isValid();
    label->setProperty(kKept, side);
    if (!kept)
        new SideKeeper(label);
    align(label);
}
} // namespace

void keepOnLeadingSide(QLabel *label)
{
    keep(label, kLeading);
}

void keepOnTrailingSide(QLabel *label)
{
    keep(label, kTrailing);
}
