#pragma once

#include <QWidget>

// Leads on after the language selection: to the pharmacy selection when no pharmacy is selected
// yet, to the home entry otherwise. It replaces itself at once.
class RedirectToDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit RedirectToDashboardScreen(QWidget *parent = nullptr);
};
