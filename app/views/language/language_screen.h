#pragma once

#include <QWidget>

#include <optional>

class CustomButton;
class QComboBox;
class QLabel;

// The page on which the user picks the interface language right after signing in.
class LanguageScreen : public QWidget {
    Q_OBJECT
public:
    explicit LanguageScreen(QWidget *parent = nullptr);
    std::optional<QString> picked() const { return picked_; }

protected:
    // The texts' alignment follows the window's width class, known only once the page is laid out in it.
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void align();
    void choose(const QString &code);

    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
    QComboBox *dropdown_ = nullptr;
    CustomButton *continue_ = nullptr;
    std::optional<QString> picked_;
    bool rebuilding_ = false;
};
