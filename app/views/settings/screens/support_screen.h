#pragma once

#include <QWidget>

class CustomTabsWidget;
class DesktopTitle;
class QStackedWidget;

// The settings page "Support": the contact channels and the frequently asked questions, on two tabs.
class SupportScreen : public QWidget {
    Q_OBJECT
public:
    explicit SupportScreen(bool inSettingsPane, QWidget *parent = nullptr);
    int selectedIndex() const { return index_; }
    void select(int index);

private:
    int index_ = 0;
    DesktopTitle *title_ = nullptr;
    CustomTabsWidget *tabs_ = nullptr;
    QStackedWidget *body_ = nullptr;
};
