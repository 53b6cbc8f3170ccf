#pragma once

#include <QWidget>

class QLabel;

// Leads on after the language selection: to the pharmacy selection when no pharmacy is selected
// yet, to the home entry otherwise, a short moment after it is first shown.
class RedirectToDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit RedirectToDashboardScreen(QWidget *parent = nullptr);
    static int &delayMs();
    QString text() const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QLabel *text_ = nullptr;
    bool started_ = false;
};
