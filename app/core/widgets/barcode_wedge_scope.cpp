#include "core/widgets/barcode_wedge_scope.h"

#include "core/widgets/modal_layer.h"

#include <QKeyEvent>
#include <QVBoxLayout>

bool isOnLiveRoute(const QWidget *w)
{
    if (!w || !w->isVisible() || !w->window()->isVisible())
        return false;
    return ModalLayer::topmost(w) == ModalLayer::of(w);
}

BarcodeWedgeScope::BarcodeWedgeScope(QWidget *child, ScanCallback onScan, bool enabled, QWidget *parent)
    : QWidget(parent), child_(child), onScan_(std::move(onScan)), enabled_(enabled)
{
    setObjectName(QStringLiteral("BarcodeWedgeScope"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    filter_ = new BarcodeWedgeKeyFilter([this](const QKeyEvent &e) { return _handleKey(e); }, this);
}

BarcodeWedgeScope::~BarcodeWedgeScope()
{
    // No key may reach a scope that is going.
    delete filter_;
    filter_ = nullptr;
}

BarcodeWedge &BarcodeWedgeScope::wedge()
{
    if (!_wedge)
        _wedge = std::make_unique<BarcodeWedge>([this](const QString &code) { onCode(code); },
                                                [this] { _guard.snapshot(); }, clock_);
    return *_wedge;
}

bool BarcodeWedgeScope::_handleKey(const QKeyEvent &event)
{
    if (!enabled_)
        return false;
    if (!isOnLiveRoute(this))
        return false;
    return wedge().handleKey(event);
}

void BarcodeWedgeScope::onCode(const QString &code)
{
    if (!enabled_ || !isVisible())
        return;
    _guard.restore();
    if (onScan_)
        onScan_(code);
}
