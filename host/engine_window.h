#pragma once

#include "engine/engine_project.h"
#include "engine/view_controller.h"

#include <QWidget>

#include <memory>

// The one main window. It keeps a copy of the engine project and owns the view controller; it
// stays hidden until the engine has produced its first frame.
class EngineWindow : public QWidget {
    Q_OBJECT
public:
    explicit EngineWindow(engine::EngineProject project);
    ~EngineWindow() override;

    // Creates the window with its title, origin and size in logical pixels; false when the view
    // controller could not be created or has no engine or view.
    bool create(const QString &title, QPoint origin, QSize size);
    void setQuitOnClose(bool quit) { quitOnClose_ = quit; }
    bool quitOnClose() const { return quitOnClose_; }
    engine::ViewController *viewController() const { return controller_.get(); }

    // The number of live main windows of the process.
    static int liveWindows();

signals:
    void firstFrameShown();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool onCreate();
    void applyMinimumSize();

    engine::EngineProject project_;
    std::unique_ptr<engine::ViewController> controller_;
    bool quitOnClose_ = false;
};
