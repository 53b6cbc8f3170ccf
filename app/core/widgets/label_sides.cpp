/*
 * Turns leading and trailing alignment into an absolute left or right, worked out from the label's
 * layout direction, and does so again through an event filter when that direction changes. The
 * filter keeps the alignment as it was asked for, because the label itself holds only the resolved
 * one.
 */
#include "core/widgets/label_sides.h"

#include <QEvent>
#include <QLabel>

namespace {

Qt::Alignment resolved(const QLabel *label, Qt::Alignment alignment)
{
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    // Centred, justified and absolute alignments have no side to resolve. One with no horizontal
    // part goes on and counts as leading.
    if (horizontal & (Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignJustify))
        return alignment;
    const bool rtl = label->layoutDirection() == Qt::RightToLeft;
    const bool trailing = horizontal & Qt::AlignTrailing;
    // Trailing in a right-to-left label (true == true) gives left, leading there (false == true)
    // gives right; AlignAbsolute keeps Qt from mirroring the result.
    return Qt::AlignAbsolute | (trailing == rtl ? Qt::AlignLeft : Qt::AlignRight) | (alignment & Qt::AlignVertical_Mask);
}

// Aligns its label again whenever the label's direction changes.
class SideKeeper : public QObject {
public:
    SideKeeper(QLabel *label, Qt::Alignment alignment) : QObject(label), label_(label), alignment_(alignment) {}
    void apply() { label_->setAlignment(resolved(label_, alignment_)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == label_ && event->type() == QEvent::LayoutDirectionChange)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *label_;
    Qt::Alignment alignment_;
};

} // namespace

void alignBySides(QLabel *label, Qt::Alignment alignment)
{
    if (!label)
        return;
    delete label->findChild<SideKeeper *>(QString(), Qt::FindDirectChildrenOnly);
    auto *keeper = new SideKeeper(label, alignment);
    label->installEventFilter(keeper);
    keeper->apply();
}
