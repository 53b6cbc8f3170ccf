/*
 * Sorts key presses into scanner bursts and typing by the gaps between them. BarcodeWedgeKeyFilter
 * passes window key events to its handler, and handleKey collects characters in buffer_: the first
 * two of a run still reach the control, later ones are swallowed and kept in held_. Enter or Tab
 * turns the buffer into a code for onScan_ through finishCode; otherwise giveBack replays held_ to
 * the control. FocusedFieldGuard covers the characters let through, so its snapshot has to come
 * before the first of them.
 */
#include "core/utils/barcode_wedge.h"

#include "core/utils/clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

// ownClock_ is set from clock_ before the body fills in the fallback, so it is true only for a
// clock passed in. The fallback scales milliseconds to microseconds.
BarcodeWedge::BarcodeWedge(ScanCallback onScan, std::function<void()> onBurstStart, MicrosClock clock)
    : onScan_(std::move(onScan)), onBurstStart_(std::move(onBurstStart)), clock_(std::move(clock)), ownClock_(bool(clock_))
{
    if (!clock_)
        clock_ = [] { return Clock::nowMs() * 1000; };
}

void BarcodeWedge::reset()
{
    giveBack();
    buffer_.clear();
    lastKeyTime_.reset();
    inBurst_ = false;
}

// Also ends a burst whose last key is too old: a gap of 70,000 µs still counts as running, 70,001
// does not.
bool BarcodeWedge::_inFlight(qint64 now)
{
    if (!inBurst_)
        return false;
    if (lastKeyTime_ && now - *lastKeyTime_ <= maxKeyGapUs)
        return true;
    inBurst_ = false;
    return false;
}

// Every call moves the window on, duplicates included: the same code at 0 s, 1 s and 2 s is
// reported once, since each lies within 1.5 s of the one before.
bool BarcodeWedge::_isDuplicate(const QString &code, qint64 now)
{
    const bool duplicate = lastCode_ && *lastCode_ == code && lastCodeTime_ && now - *lastCodeTime_ < repeatWindowUs;
    lastCode_ = code;
    lastCodeTime_ = now;
    return duplicate;
}

qint64 BarcodeWedge::_timeOf(const QKeyEvent &event) const
{
    // The platform stamps its key events in milliseconds; events made by the program carry none. A
    // clock given to the wedge (a test's) is the time of every event.
    return event.timestamp() && !ownClock_ ? qint64(event.timestamp()) * 1000 : clock_();
}

void BarcodeWedge::_hold(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return; // a scanner's Shift for capitals is no typed key
    default:
        break;
    }
    if (held_.isEmpty())
        heldTarget_ = QApplication::focusWidget();
    held_.append({event.key(), event.modifiers(), event.text()});
    if (!giveBackTimer_) {
        giveBackTimer_ = std::make_unique<QTimer>();
        giveBackTimer_->setSingleShot(true);
        giveBackTimer_->setInterval(giveBackAfterMs);
        QObject::connect(giveBackTimer_.get(), &QTimer::timeout, giveBackTimer_.get(), [this] { giveBack(); });
    }
    giveBackTimer_->start();
}

void BarcodeWedge::giveBack()
{
    if (giveBackTimer_)
        giveBackTimer_->stop();
    if (held_.isEmpty())
        return;
    // held_ is emptied before anything is sent, so a handler that re-enters the wedge cannot
    // replay the same keys.
    const QList<HeldKey> keys = std::exchange(held_, {});
    QPointer<QWidget> target = heldTarget_ ? heldTarget_.data() : QApplication::focusWidget();
    heldTarget_.clear();
    // Straight to the control: the application's key filters see window events only, so the keys
    // are not taken for a burst again.
    for (const HeldKey &k : keys) {
        if (!target)
            return;
        QKeyEvent down(QEvent::KeyPress, k.key, k.modifiers, k.text);
        QCoreApplication::sendEvent(target, &down);
        if (!target)
            return;
        QKeyEvent up(QEvent::KeyRelease, k.key, k.modifiers, k.text);
        QCoreApplication::sendEvent(target, &up);
    }
}

bool BarcodeWedge::finishCode(qint64 now, bool swallowShort)
{
    const QString code = buffer_.trimmed();
    buffer_.clear();
    // Fewer than three characters after trimming, such as two spaces and a digit, make no code:
    // Enter is left unconsumed, Tab is swallowed, and held keys stay for the timer to give back.
    if (code.size() < minCodeLength) {
        if (!swallowShort)
            inBurst_ = false;
        return swallowShort;
    }
    // The swallowed keys were the code's.
    held_.clear();
    heldTarget_.clear();
    if (giveBackTimer_)
        giveBackTimer_->stop();
    if (!_isDuplicate(code, now) && onScan_)
        onScan_(code);
    return true;
}

bool BarcodeWedge::handleKey(const QKeyEvent &event)
{
    const qint64 now = _timeOf(event);
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return _inFlight(now);

    // Must be asked before lastKeyTime_ becomes now, or the gap would measure zero and the burst
    // would never time out here.
    const bool inFlight = _inFlight(now);
    const std::optional<qint64> previous = lastKeyTime_;
    lastKeyTime_ = now;

    // A pause ends the run, also before an Enter: a scanner ends its code at once.
    if (previous && now - *previous > maxKeyGapUs) {
        giveBack();
        buffer_.clear();
        inBurst_ = false;
    }
    const int key = event.key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return finishCode(now, false);
    if (key == Qt::Key_Tab && inFlight)
        return finishCode(now, true);
    const QString text = event.text();
    if (text.size() != 1 || text[0].unicode() < 32 || text[0].unicode() == 127) {
        if (inFlight)
            _hold(event);
        return inFlight;
    }
    const bool wasEmpty = buffer_.isEmpty();
    buffer_ += text;
    // Runs before this character reaches the control, so the field's value can still be recorded
    // without it. Typing triggers it too, as one character cannot tell a person from a scanner.
    if (wasEmpty && onBurstStart_)
        onBurstStart_();
    // For 12345, keys 1 and 2 return false and reach the field; 3 starts the burst, and 3, 4 and 5
    // are held.
    if (buffer_.size() < minCodeLength)
        return false;
    inBurst_ = true;
    _hold(event);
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
    // The focus may sit on a child of the field or on a container around it, so parents are
    // searched first, then descendants.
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
    // setText leaves the cursor at the end and nothing selected, so both are put back. A selection
    // from 2 to 5 with the caret at 2 becomes setSelection(5, -3).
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
