#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

// Tells a keyboard-wedge scanner's burst (a very fast run of keys ended by Enter or Tab) apart from a
// person typing, swallows the burst's keys and hands the finished code to a callback. A plain object fed
// through handleKey; its owner installs an application-level key filter (BarcodeWedgeKeyFilter) for its
// lifetime.
//
// Times are the events' own (the moment the platform saw the key), so keys that a busy moment of the
// program delivers together keep the gaps they were typed with; events without a time, and every
// event of a wedge given its own clock, read the clock.
// A run of swallowed keys that no Enter or Tab ends was typed by a person after all: its keys go back
// to the control that had the focus, in their order, as soon as the run is over (the next key after the
// gap, or a short timer after its last key), so no typed key is lost.
class BarcodeWedge {
public:
    using ScanCallback = std::function<void(const QString &)>;
    using MicrosClock = std::function<qint64()>; // current time in microseconds

    static constexpr qint64 maxKeyGapUs = 70'000;
    static constexpr int minCodeLength = 3;
    static constexpr qint64 repeatWindowUs = 1'500'000;
    // How long after the last swallowed key the run is taken for typing and given back.
    static constexpr int giveBackAfterMs = 90;

    explicit BarcodeWedge(ScanCallback onScan, std::function<void()> onBurstStart = nullptr,
                          MicrosClock clock = nullptr);

    // Feeds one key event; true means the event is consumed.
    bool handleKey(const QKeyEvent &event);
    // Empties the buffer and leaves any burst; the memory of the last code survives.
    void reset();
    bool inBurst() const { return inBurst_; }
    // Swallowed keys of the current run not yet given back.
    int heldKeys() const { return int(held_.size()); }
    // Gives the held keys back now (the timer does it by itself).
    void giveBack();

private:
    struct HeldKey {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    qint64 _timeOf(const QKeyEvent &event) const;
    void _hold(const QKeyEvent &event);
    bool _inFlight(qint64 now);
    bool _isDuplicate(const QString &code, qint64 now);
    bool finishCode(qint64 now, bool swallowShort);

    ScanCallback onScan_;
    std::function<void()> onBurstStart_;
    MicrosClock clock_;
    bool ownClock_ = false;
    QString buffer_;
    std::optional<qint64> lastKeyTime_;
    std::optional<QString> lastCode_;
    std::optional<qint64> lastCodeTime_;
    bool inBurst_ = false;
    QList<HeldKey> held_;
    QPointer<QWidget> heldTarget_;
    std::unique_ptr<QTimer> giveBackTimer_;
};

// Records the focused text field's value when a burst starts and puts it back before the owner acts on
// the delivered code, undoing the burst's first characters that reached the field.
class FocusedFieldGuard {
public:
    void snapshot();
    void restore();

private:
    struct Value {
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
        bool operator==(const Value &) const = default;
    };
    static Value valueOf(const QLineEdit *field);

    QPointer<QLineEdit> field_;
    std::optional<Value> value_;
};

// An application-level key filter that hands every key event to a handler once, before the focused
// control sees it; consumed events go no further. Key events reach a window first, so only events
// addressed to a window are fed (the same event delivered on to widgets is not fed again).
class BarcodeWedgeKeyFilter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(const QKeyEvent &)>;
    explicit BarcodeWedgeKeyFilter(Handler handler, QObject *parent = nullptr);
    ~BarcodeWedgeKeyFilter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler handler_;
};
