#include "engine/view_controller.h"

#include <QLayout>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace engine {

EngineView::EngineView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("engine_view"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void EngineView::setRoot(QWidget *root)
{
    if (root_ == root)
        return;
    if (root_)
        root_->deleteLater();
    root_ = root;
    if (root) {
        layout()->addWidget(root);
        root->show();
    }
}

ViewController::ViewController(int width, int height, const EngineProject &project)
{
    auto engine = std::make_unique<Engine>(project);
    QString why;
    if (!engine->load(&why)) {
        error_ = why;
        std::fputs("Failed to create view controller.\n", stderr);
        std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
        return;
    }
    engine_ = std::move(engine);
    auto *view = new EngineView;
    view->resize(width, height);
    view_ = view;
    engine_->attachView(view);
}

ViewController::~ViewController()
{
    delete view_.data();
    engine_.reset();
}

void ViewController::run()
{
    if (engine_)
        engine_->run();
}

void ViewController::forceRedraw()
{
    if (!view_)
        return;
    QPointer<EngineView> view = view_;
    QTimer::singleShot(0, view, [this, view]() {
        if (!view)
            return;
        if (view->layout())
            view->layout()->activate();
        QPixmap frame(view->size().expandedTo(QSize(1, 1)));
        view->render(&frame);
        if (auto callback = std::exchange(nextFrame_, {}))
            callback();
    });
}

void ViewController::setNextFrameCallback(std::function<void()> callback)
{
    nextFrame_ = std::move(callback);
}

bool ViewController::handleCloseRequest()
{
    return engine_ ? engine_->offerCloseRequest() : false;
}

} // namespace engine
