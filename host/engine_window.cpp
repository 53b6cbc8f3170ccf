#include "engine_window.h"

#include "platform.h"
#include "plugins/plugin_registration.h"
#include "window_metrics.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {
int g_liveWindows = 0;
}

EngineWindow::EngineWindow(engine::EngineProject project) : project_(std::move(project))
{
    ++g_liveWindows;
    setObjectName(QStringLiteral("kavelo_main_window"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

EngineWindow::~EngineWindow()
{
    controller_.reset();
    --g_liveWindows;
}

int EngineWindow::liveWindows()
{
    return g_liveWindows;
}

bool EngineWindow::create(const QString &title, QPoint origin, QSize size)
{
    controller_.reset();
    setWindowTitle(title);
    // Qt works in logical pixels and applies the screen's scale itself, so the logical origin and
    // size give the physical geometry of WindowMetrics on any monitor.
    setGeometry(QRect(origin, size));
    applyMinimumSize();
    HostPlatform::applyTitleBarTheme(this);
    return onCreate();
}

bool EngineWindow::onCreate()
{
    controller_ = std::make_unique<engine::ViewController>(width(), height(), project_);
    if (!controller_->engine() || !controller_->view())
        return false;
    plugins::registerPlugins(*controller_->engine());
    layout()->addWidget(controller_->view());
    controller_->view()->setFocus();
    QPointer<EngineWindow> self(this);
    controller_->setNextFrameCallback([self]() {
        if (!self)
            return;
        self->show();
        emit self->firstFrameShown();
    });
    controller_->run();
    controller_->forceRedraw();
    return true;
}

void EngineWindow::applyMinimumSize()
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) {
        setMinimumSize(WindowMetrics::kMinWidth, WindowMetrics::kMinHeight);
        return;
    }
    // Qt's device pixel ratio is the monitor's DPI / 96. Work out the physical minimum as the
    // platform would, then hand Qt the logical size.
    const double dpr = s->devicePixelRatio();
    const QSize workPhysical = s->availableGeometry().size() * dpr;
    const QSize physical = WindowMetrics::minimumTrackingSize(dpr, workPhysical);
    setMinimumSize(int(physical.width() / dpr), int(physical.height() / dpr));
}

void EngineWindow::closeEvent(QCloseEvent *event)
{
    if (HostPlatform::closeRequestIsAltF4()) {
        event->ignore();
        return;
    }
    if (controller_ && controller_->handleCloseRequest()) {
        event->ignore();
        return;
    }
    event->accept();
    if (quitOnClose_)
        QCoreApplication::exit(0);
}

void EngineWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    applyMinimumSize(); // the window may have moved to a monitor of another scale or work area
}

void EngineWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ThemeChange)
        HostPlatform::applyTitleBarTheme(this);
    QWidget::changeEvent(event);
}
