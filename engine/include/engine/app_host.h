#pragma once

#include "engine/binary_messenger.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace engine {

// What the engine offers to the application library. The library exports
//   extern "C" void kavelo_app_main(engine::AppHost *host);                 (the default entry)
//   extern "C" void kavelo_app_register_plugins(engine::AppHost *host);     (optional, called first)
class AppHost {
public:
    virtual ~AppHost() = default;
    virtual const std::vector<std::string> &entryArguments() const = 0;
    virtual BinaryMessenger *messenger() = 0;
    // Hands the application's root widget to the view; the view owns it from then on.
    virtual void setRootWidget(QWidget *root) = 0;
    // The main window's close request is offered here first; a handler returning true holds it
    // (the application asks the user and closes the window itself when confirmed).
    virtual void setCloseRequestHandler(std::function<bool()> handler) = 0;
    // The top-level window, for the application to close or resize.
    virtual QWidget *window() = 0;
};

using AppEntryFunction = void (*)(AppHost *host);
inline constexpr const char *kAppEntrySymbol = "kavelo_app_main";
inline constexpr const char *kAppPluginEntrySymbol = "kavelo_app_register_plugins";

} // namespace engine
