#pragma once

#include <QWidget>

// The settings page "About Kavelo App": the product's sections and the version.
class AboutAppScreen : public QWidget {
    Q_OBJECT
public:
    explicit AboutAppScreen(bool inSettingsPane, QWidget *parent = nullptr);
};
