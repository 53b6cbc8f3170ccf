#pragma once

#include "engine/app_host.h"
#include "engine/binary_messenger.h"
#include "engine/engine_project.h"
#include "engine/plugin_registrar.h"

#include <QLibrary>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

namespace engine {

class EngineView;

// Loads the application library from the data folder and runs its entry function inside the view.
class Engine : public QObject, public AppHost {
    Q_OBJECT
public:
    explicit Engine(EngineProject project, QObject *parent = nullptr);
    ~Engine() override;

    // Loads the library and resolves the entry; false with *error set when it cannot.
    bool load(QString *error);
    // Calls the application-side plugin registration (when exported) and then the entry function.
    void run();

    PluginRegistrar *registrarForPlugin(const QString &name);
    const EngineProject &project() const { return project_; }
    void attachView(EngineView *view);
    bool offerCloseRequest();

    // AppHost
    const std::vector<std::string> &entryArguments() const override;
    BinaryMessenger *messenger() override { return &messenger_; }
    void setRootWidget(QWidget *root) override;
    void setCloseRequestHandler(std::function<bool()> handler) override;
    QWidget *window() override;

private:
    EngineProject project_;
    BinaryMessenger messenger_;
    QLibrary library_;
    AppEntryFunction entry_ = nullptr;
    AppEntryFunction pluginEntry_ = nullptr;
    QPointer<QWidget> view_; // the EngineView
    std::function<bool()> closeHandler_;
    std::map<QString, std::unique_ptr<PluginRegistrar>> registrars_;
};

} // namespace engine
