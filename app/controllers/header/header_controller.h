#pragma once

#include "bindings/lifecycle.h"

#include <QObject>

// The header bar state. Started at start-up.
class HeaderController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    HeaderController() = default;
    void onInit() override {}
};
