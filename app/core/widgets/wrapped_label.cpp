/*
 * Answers QLabel's size queries from values kept in the label, and goes through measuredOnce()
 * when none is kept. Each query first calls forgetIfTextChanged(), which compares the current text
 * and shape with those of the kept sizes, while changeEvent() drops them on font, style and
 * similar changes.
 */
#include "core/widgets/wrapped_label.h"

#include "core/widgets/measured_once.h"

#include <QEvent>

namespace {
QSize measuredOnce(const QLabel *label, char what, int width, const std::function<QSize()> &measure)
{
    return measuredOnce(what, width, label->text(), label->font(), label->contentsMargins(), label->wordWrap(), measure);
}
} // namespace

WrappedLabel::WrappedLabel(QWidget *parent) : WrappedLabel(QString(), parent) {}

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setWordWrap(true);
    // Zeroed slots would answer a width of 0 with height 0; kNone marks them as unused.
    cached_.fill({kNone, 0});
}

void WrappedLabel::forgetIfTextChanged() const
{
    const std::array<int, 3> shape{wordWrap() ? 1 : 0, margin(), indent()};
    if (text() == cachedText_ && shape == cachedShape_)
        return;
    cached_.fill({kNone, 0});
    hint_.reset();
    minimumHint_.reset();
    cachedText_ = text();
    cachedShape_ = shape;
}

int WrappedLabel::heightForWidth(int width) const
{
    forgetIfTextChanged();
    for (const auto &[w, h] : cached_)
        if (w == width)
            return h;
    // measuredOnce() deals in QSize, so the height travels in one with a width of 0. The letter
    // tells the three kinds of measurement apart.
    const int height = measuredOnce(this, 'f', width, [this, width] { return QSize(0, QLabel::heightForWidth(width)); }).height();
    // The slots are reused in turn: a fifth distinct width replaces the first.
    cached_[size_t(nextSlot_)] = {width, height};
    nextSlot_ = (nextSlot_ + 1) % kKept;
    return height;
}

QSize WrappedLabel::sizeHint() const
{
    forgetIfTextChanged();
    if (!hint_)
        hint_ = measuredOnce(this, 'h', 0, [this] { return QLabel::sizeHint(); });
    return *hint_;
}

QSize WrappedLabel::minimumSizeHint() const
{
    forgetIfTextChanged();
    if (!minimumHint_)
        minimumHint_ = measuredOnce(this, 'm', 0, [this] { return QLabel::minimumSizeHint(); });
    return *minimumHint_;
}

void WrappedLabel::changeEvent(QEvent *event)
{
    // Anything else that moves the text's lines comes with one of these.
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ContentsRectChange:
    case QEvent::LanguageChange:
        // Dropped before QLabel handles the event, so a size asked for meanwhile is measured anew.
        cached_.fill({kNone, 0});
        hint_.reset();
        minimumHint_.reset();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
