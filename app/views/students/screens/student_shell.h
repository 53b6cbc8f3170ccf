#pragma once

#include "views/ads/screens/desktop_shell.h"

#include <QWidget>

class CustomButton;
class QLabel;
class StudentAppBar;

// The catalogue home of an approved student: the title, the pharmacy's name, the log-out action
// and the catalogue.
class _StudentCatalogHome : public QWidget {
    Q_OBJECT
public:
    explicit _StudentCatalogHome(QWidget *parent = nullptr);
    StudentAppBar *bar() const { return bar_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    StudentAppBar *bar_ = nullptr;
};

// The notice that the pharmacy's student access is off, with a recheck of the profile.
class _StudentGatewayDisabled : public QWidget {
    Q_OBJECT
public:
    explicit _StudentGatewayDisabled(QWidget *parent = nullptr);
    QCoro::Task<void> _recheck();
    bool isBusy() const { return busy_; }

    // The profile refresh the recheck runs (the auth controller's; tests give their own).
    static std::function<QCoro::Task<bool>()> &refreshProfile();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void setBusy(bool busy);
    StudentAppBar *bar_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *text_ = nullptr;
    CustomButton *refresh_ = nullptr;
    QWidget *spinner_ = nullptr;
    bool busy_ = false;
};
