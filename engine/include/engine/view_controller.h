#pragma once

#include "engine/engine.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace engine {

// The view the application draws into: it hosts the application's root widget.
class EngineView : public QWidget {
    Q_OBJECT
public:
    explicit EngineView(QWidget *parent = nullptr);
    void setRoot(QWidget *root);
    QWidget *root() const { return root_; }

private:
    QPointer<QWidget> root_;
};

// Owns the engine and its view. Creation fails (engine() or view() null) when the application
// library cannot be loaded; the reason is printed as "Failed to create view controller.".
class ViewController {
public:
    ViewController(int width, int height, const EngineProject &project);
    ~ViewController();

    Engine *engine() const { return engine_.get(); }
    EngineView *view() const { return view_; }
    const QString &error() const { return error_; }

    // Starts the application: call once the plugins are registered and the view is attached.
    void run();
    // Produces a frame of the view now (also while its window is hidden).
    void forceRedraw();
    // Called once after the next frame has been produced.
    void setNextFrameCallback(std::function<void()> callback);
    // Offers the main window's close request to the application; true when it holds the close.
    bool handleCloseRequest();

private:
    std::unique_ptr<Engine> engine_;
    QPointer<EngineView> view_;
    std::function<void()> nextFrame_;
    QString error_;
};

} // namespace engine
