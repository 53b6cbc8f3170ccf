#pragma once

#include <QColor>
#include <QToolButton>

#include <functional>
#include <optional>

// A row of the side drawer: the entry's icon (filled when it is the current section) and title,
// highlighted when selected and tinted on hover; the account-deletion entry, known by its title in
// the active language, is drawn in red.
class CustomIconText : public QToolButton {
    Q_OBJECT
public:
    CustomIconText(std::optional<QColor> color, QString icon, QString iconFill, bool isSelected, std::function<void()> onTap,
                   QString title, QWidget *parent = nullptr);

    bool isDeletionEntry() const;
    QString shownIcon() const { return isSelected_ ? iconFill_ : icon_; }
    QColor iconColor() const;
    QColor titleColor() const;
    // The ground of the row; invalid when it has none (the hover tint aside).
    QColor backgroundColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    std::optional<QColor> color_;
    QString icon_, iconFill_;
    bool isSelected_;
    QString title_;
    bool hovered_ = false;
};
