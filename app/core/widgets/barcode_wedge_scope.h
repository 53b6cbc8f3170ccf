#pragma once

#include "core/utils/barcode_wedge.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

// True while w may take scanner keys: it is shown (no hidden page, section or tab above it) and it
// sits on the current route, that is in the topmost open modal layer of its window, or in the page
// itself when no layer is open.
bool isOnLiveRoute(const QWidget *w);

// Wraps a screen (or part of one) and turns the key bursts of a keyboard-wedge scanner into codes
// for it, without the burst landing in the focused text field. Shows its child unchanged.
class BarcodeWedgeScope : public QWidget {
    Q_OBJECT
public:
    using ScanCallback = std::function<void(const QString &code)>;
    BarcodeWedgeScope(QWidget *child, ScanCallback onScan, bool enabled = true, QWidget *parent = nullptr);
    ~BarcodeWedgeScope() override;

    void setScanEnabled(bool enabled) { enabled_ = enabled; }
    bool scanEnabled() const { return enabled_; }
    QWidget *child() const { return child_; }
    // Tests give the wedge a clock of their own (microseconds).
    void setWedgeClockForTesting(BarcodeWedge::MicrosClock clock) { clock_ = std::move(clock); }

    bool _handleKey(const QKeyEvent &event);

private:
    BarcodeWedge &wedge();
    void onCode(const QString &code);

    QPointer<QWidget> child_;
    ScanCallback onScan_;
    bool enabled_;
    FocusedFieldGuard _guard;
    std::unique_ptr<BarcodeWedge> _wedge;
    BarcodeWedge::MicrosClock clock_;
    BarcodeWedgeKeyFilter *filter_ = nullptr;
};
