#pragma once

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class ToggleBtn;

// The block at the foot of the desktop settings menu: the dark-mode row, a divider, the version
// label, the switch-pharmacy button and the log-out button.
class SettingsBottomActions : public QWidget {
    Q_OBJECT
public:
    explicit SettingsBottomActions(QWidget *parent = nullptr);
    ToggleBtn *darkModeToggle() const { return toggle_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    ToggleBtn *toggle_ = nullptr;
    QLabel *darkLabel_ = nullptr;
    QPushButton *switch_ = nullptr;
    QPushButton *logout_ = nullptr;
};

// The application's version, centred, 12 medium grey.
QLabel *settingsVersionLabel(QWidget *parent);
// The 34 × 34 tinted circle with an icon in the primary colour, as the settings rows show it.
QWidget *settingsIconCircle(const QString &icon, QWidget *parent);

// The log-out of the settings screen: the confirmation, the unsent-changes guard, the progress
// dialog for at most sessionEndWaitLimitMs() (45 s), the snack bar, then the sign-in page on success.
// A sign-out that succeeds after the limit still replaces the stack with the sign-in page.
QCoro::Task<void> settingsLogout(QWidget *context);
// The pharmacy switch of the settings screen.
void settingsSwitchPharmacy(QWidget *context);
// Flips the theme between light and dark.
void toggleDarkMode();
bool darkModeOn();
