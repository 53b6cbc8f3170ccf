#include "core/widgets/leading_side.h"

#include <QEvent>
#include <QLabel>
#include <QVariant>

namespace {
const char *const kKept = "kaveloLeadingSide";

void align(QLabel *label)
{
    const Qt::Alignment side = label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment((label->alignment() & Qt::AlignVertical_Mask) | side | Qt::AlignAbsolute);
}

class LeadingSideKeeper : public QObject {
public:
    explicit LeadingSideKeeper(QLabel *label) : QObject(label), label_(label) { label->installEventFilter(this); }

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
} // namespace

void keepOnLeadingSide(QLabel *label)
{
    if (!label->property(kKept).toBool()) {
        label->setProperty(kKept, true);
        new LeadingSideKeeper(label);
    }
    align(label);
}
