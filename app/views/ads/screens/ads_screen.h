#pragma once

#include <QWidget>

// The landing page of the home feed. It owns the database initialisation controller: creating the
// page registers the controller, whose start runs the database phase as the user sees it.
class AdsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdsScreen(QWidget *parent = nullptr);
};
