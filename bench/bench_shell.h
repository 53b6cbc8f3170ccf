#pragma once

// What the shell frame of a page reads through the registry — the header's controller and the two
// drawers' controllers over the settings cache — in a registry installed for the program's life, for
// the benches that show a whole page.
#include "bindings/registry.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/drawer/settings_drawer_controller.h"
#include "controllers/header/header_controller.h"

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
