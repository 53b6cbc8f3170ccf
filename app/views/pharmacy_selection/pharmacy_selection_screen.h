#pragma once

#include <QCoroTask>
#include <QWidget>

#include <optional>

class CustomButton;
class PharmacySelectionController;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;

// The grid of the user's pharmacies: pick one and continue, or sign out. Given a role id, that
// pharmacy is opened at once.
class PharmacySelectionScreen : public QWidget {
    Q_OBJECT
public:
    explicit PharmacySelectionScreen(std::optional<QString> roleId = std::nullopt, QWidget *parent = nullptr);

    QCoro::Task<void> _confirmAndLogout();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void rebuildGrid();

    PharmacySelectionController &controller_;
    QProgressBar *progress_ = nullptr;
    QPushButton *logout_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
    QWidget *gridHost_ = nullptr;
    QGridLayout *grid_ = nullptr;
    QWidget *loading_ = nullptr;
    CustomButton *continue_ = nullptr;
    QWidget *connecting_ = nullptr;
    QLabel *connectingText_ = nullptr;
    int columns_ = 0;
};
