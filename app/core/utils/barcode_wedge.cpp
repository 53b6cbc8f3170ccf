#include "core/utils/barcode_wedge.h"

#include "core/utils/clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

BarcodeWedge::BarcodeWedge(ScanCallback onScan, std::function<void()> onBurstStart, MicrosClock clock)
    : onScan_(std::move(onScan)), onBurstStart_(std::move(onBurstStart)), clock_(std::move(clock))
{
    if (!clock_)
        clock_ = [] { return Clock::nowMs() * 1000; };
}

void BarcodeWedge::reset()
{
    buffer_.clear();
    lastKeyTime_.reset();
    inBurst_ = false;
}

bool BarcodeWedge::_inFlight(qint64 now)
{
    if (!inBurst_)
        return false;
    if (lastKeyTime_ && now - *lastKeyTime_ <= maxKeyGapUs)
        return true;
    inBurst_ = false;
    return false;
}

bool BarcodeWedge::_isDuplicate(const QString &code, qint64 now)
{
    const bool duplicate = lastCode_ && *lastCode_ == code && lastCodeTime_ && now - *lastCodeTime_ < repeatWindowUs;
    lastCode_ = code;
    lastCodeTime_ = now;
    return duplicate;
}

bool BarcodeWedge::finishCode(qint64 now, bool swallowShort)
{
    const QString code = buffer_.trimmed();
    buffer_.clear();
    if (code.size() < minCodeLength) {
        if (!swallowShort)
            inBurst_ = false;
        return swallowShort;
    }
    if (!_isDuplicate(code, now) && onScan_)
        onScan_(code);
    return true;
}

bool BarcodeWedge::handleKey(const QKeyEvent &event)
{
    const qint64 now = clock_();
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return _inFlight(now);

    const bool inFlight = _inFlight(now);
    const std::optional<qint64> previous = lastKeyTime_;
    lastKeyTime_ = now;

    const int key = event.key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return finishCode(now, false);
    if (key == Qt::Key_Tab && inFlight)
        return finishCode(now, true);

    if (previous && now - *previous > maxKeyGapUs) {
        buffer_.clear();
        inBurst_ = false;
    }
    const QString text = event.text();
    if (text.size() != 1 || text[0].unicode() < 32 || text[0].unicode() == 127)
        return inFlight;
    const bool wasEmpty = buffer_.isEmpty();
    buffer_ += text;
    if (wasEmpty && onBurstStart_)
        onBurstStart_();
    if (buffer_.size() < minCodeLength)
        return false;
    inBurst_ = true;
    return true;
}

FocusedFieldGuard::Value FocusedFieldGuard::valueOf(const QLineEdit *field)
{
    return {field->text(), field->cursorPosition(), field->selectionStart(), int(field->selectedText().size())};
}

namespace {
QLineEdit *editable(QObject *object)
{
    auto *edit = qobject_cast<QLineEdit *>(object);
    return edit && !edit->isReadOnly() ? edit : nullptr;
}

QLineEdit *firstEditableDescendant(QObject *object)
{
    for (QObject *child : object->children()) {
        if (QLineEdit *edit = editable(child))
            return edit;
        if (QLineEdit *edit = firstEditableDescendant(child))
            return edit;
    }
    return nullptr;
}
} // namespace

void FocusedFieldGuard::snapshot()
{
    field_.clear();
    value_.reset();
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return;
    QLineEdit *field = nullptr;
    for (QWidget *w = focused; w && !field; w = w->parentWidget())
        field = editable(w);
    if (!field)
        field = firstEditableDescendant(focused);
    if (!field)
        return;
    field_ = field;
    value_ = valueOf(field);
}

void FocusedFieldGuard::restore()
{
    QPointer<QLineEdit> field = field_;
    const std::optional<Value> value = value_;
    field_.clear();
    value_.reset();
    if (!field || !value || valueOf(field) == *value)
        return;
    field->setText(value->text);
    if (value->selectionStart >= 0 && value->selectionLength > 0) {
        // Keep the caret on the side it was on.
        if (value->cursor == value->selectionStart)
            field->setSelection(value->selectionStart + value->selectionLength, -value->selectionLength);
        else
            field->setSelection(value->selectionStart, value->selectionLength);
    } else {
        field->setCursorPosition(value->cursor);
    }
}

BarcodeWedgeKeyFilter::BarcodeWedgeKeyFilter(Handler handler, QObject *parent)
    : QObject(parent), handler_(std::move(handler))
{
    if (qApp)
        qApp->installEventFilter(this);
}

BarcodeWedgeKeyFilter::~BarcodeWedgeKeyFilter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool BarcodeWedgeKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType()
        && handler_)
        return handler_(*static_cast<QKeyEvent *>(event));
    return QObject::eventFilter(watched, event);
}
