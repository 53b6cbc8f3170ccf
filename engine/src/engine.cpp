#include "engine/engine.h"

#include "engine/view_controller.h"

#include <QDir>
#include <QFileInfo>

namespace engine {

EngineProject EngineProject::fromProgramDir(const QString &programDir)
{
    const QString data = QDir(programDir).filePath(QString::fromLatin1(kDataFolder));
    EngineProject p;
    p.assetsPath = QDir(data).filePath(QString::fromLatin1(kAssetsFolder));
    p.icuDataPath = QDir(data).filePath(QStringLiteral("icudtl.dat"));
    p.aotLibraryPath = QDir(data).filePath(applicationLibraryFileName());
    return p;
}

QString EngineProject::applicationLibraryFileName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("app.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("libapp.dylib");
#else
    return QStringLiteral("libapp.so");
#endif
}

Engine::Engine(EngineProject project, QObject *parent) : QObject(parent), project_(std::move(project)) {}

Engine::~Engine() = default;

bool Engine::load(QString *error)
{
    if (!QFileInfo::exists(project_.aotLibraryPath)) {
        if (error)
            *error = QStringLiteral("application library not found: %1").arg(project_.aotLibraryPath);
        return false;
    }
    library_.setFileName(project_.aotLibraryPath);
    if (!library_.load()) {
        if (error)
            *error = library_.errorString();
        return false;
    }
    const QString symbol = project_.dartEntrypoint.isEmpty() ? QString::fromLatin1(kAppEntrySymbol)
                                                             : project_.dartEntrypoint;
    entry_ = reinterpret_cast<AppEntryFunction>(library_.resolve(symbol.toLatin1().constData()));
    if (!entry_) {
        if (error)
            *error = QStringLiteral("entry function %1 not found").arg(symbol);
        return false;
    }
    pluginEntry_ = reinterpret_cast<AppEntryFunction>(library_.resolve(kAppPluginEntrySymbol));
    return true;
}

void Engine::run()
{
    if (pluginEntry_)
        pluginEntry_(this);
    if (entry_)
        entry_(this);
}

PluginRegistrar *Engine::registrarForPlugin(const QString &name)
{
    auto &slot = registrars_[name];
    if (!slot)
        slot = std::make_unique<PluginRegistrar>(name, &messenger_, view_.data());
    return slot.get();
}

bool Engine::offerCloseRequest()
{
    return closeHandler_ ? closeHandler_() : false;
}

const std::vector<std::string> &Engine::entryArguments() const
{
    return project_.dartEntrypointArguments;
}

void Engine::attachView(EngineView *view)
{
    view_ = view;
}

void Engine::setRootWidget(QWidget *root)
{
    if (view_)
        static_cast<EngineView *>(view_.data())->setRoot(root);
}

void Engine::setCloseRequestHandler(std::function<bool()> handler)
{
    closeHandler_ = std::move(handler);
}

QWidget *Engine::window()
{
    return view_ ? view_->window() : nullptr;
}

} // namespace engine
