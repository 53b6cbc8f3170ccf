#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QKeyEvent;

// Tells a keyboard-wedge scanner's burst (a very fast run of keys ended by Enter or Tab) apart from a
// person typing, swallows the burst's keys and hands the finished code to a callback. A plain object fed
// through handleKey; its owner installs an application-level key filter (BarcodeWedgeKeyFilter) for its
// lifetime.
class BarcodeWedge {
public:
    using ScanCallback = std::function<void(const QString &)>;
    using MicrosClock = std::function<qint64()>; // current time in microseconds

    static constexpr qint64 maxKeyGapUs = 70'000;
    static constexpr int minCodeLength = 3;
    static constexpr qint64 repeatWindowUs = 1'500'000;

    explicit BarcodeWedge(ScanCallback onScan, std::function<void()> onBurstStart = nullptr,
                          MicrosClock clock = nullptr);

    // Feeds one key event; true means the event is consumed.
    bool handleKey(const QKeyEvent &event);
    // Empties the buffer and leaves any burst; the memory of the last code survives.
    void reset();
    bool inBurst() const { return inBurst_; }

private:
    bool _inFlight(qint64 now);
    bool _isDuplicate(const QString &code, qint64 now);
    bool finishCode(qint64 now, bool swallowShort);

    ScanCallback onScan_;
    std::function<void()> onBurstStart_;
    MicrosClock clock_;
    QString buffer_;
    std::optional<qint64> lastKeyTime_;
    std::optional<QString> lastCode_;
    std::optional<qint64> lastCodeTime_;
    bool inBurst_ = false;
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
