#pragma once

// What the shell frame of a page reads through the registry — the header's controller and the two
// drawers' controllers over the settings cache — in a registry installed for the program's life, for
// the benches that show a whole page.
#include "bindings/registry.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/drawer/settings_drawer_controller.h"
#include "controllers/header/header_controller.h"
#include "ui_stall.h"

#include <QVBoxLayout>
#include <QWidget>

class BenchShellRegistry {
public:
    BenchShellRegistry()
    {
        Registry::install(&registry_);
        const SettingsAccess access = SettingsAccess::cache();
        registry_.lazy<HeaderController>([](Registry &) { return std::make_unique<HeaderController>(); });
        registry_.lazy<DrawerScreenController>([access](Registry &) { return std::make_unique<DrawerScreenController>(access); });
        registry_.lazy<SettingsDrawerController>([access](Registry &) { return std::make_unique<SettingsDrawerController>(access); });
    }
    ~BenchShellRegistry() { Registry::install(nullptr); }
    // For a bench's own controllers beside the shell's.
    Registry &registry() { return registry_; }

private:
    Registry registry_;
};

// A shown desktop window of 1280 x 800 whose pages stand in one column, as the shell's body holds them.
struct BenchPageWindow {
    QWidget window;
    QVBoxLayout *column;
    BenchPageWindow() : column(new QVBoxLayout(&window))
    {
        window.resize(1280, 800);
        column->setContentsMargins(0, 0, 0, 0);
        window.show();
    }
    // A page put in the column, once the event loop has turned until ready(page) holds.
    template <typename Screen, typename Ready>
    Screen *open(Ready ready)
    {
        auto *screen = new Screen(&window);
        column->addWidget(screen);
        runEventsUntil([&] { return ready(*screen); });
        return screen;
    }
};
