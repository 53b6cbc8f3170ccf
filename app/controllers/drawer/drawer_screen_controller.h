#pragma once

#include "bindings/lifecycle.h"

#include <QObject>

// The side drawer and rail state. Started at start-up.
class DrawerScreenController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    DrawerScreenController() = default;
    void onInit() override {}

    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }

private:
    int index_ = 0;
};
