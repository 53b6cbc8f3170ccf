#pragma once

#include "controllers/drawer/drawer_screen_controller.h"

// The selected entry of the settings drawer; shares the rail setting with the main drawer.
class SettingsDrawerController : public DrawerScreenController {
    Q_OBJECT
public:
    explicit SettingsDrawerController(SettingsAccess settings = SettingsAccess::cache())
        : DrawerScreenController(std::move(settings), "SettingsDrawerController")
    {
    }
};
