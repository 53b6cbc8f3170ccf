#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

// A row: the title taking the free width, the trailing element at its natural width at the end.
class CustomListTile : public QWidget {
    Q_OBJECT
public:
    CustomListTile(const QString &title, QWidget *trailing = nullptr, QColor titleColor = QColor(), double fontSize = 12, int fontWeight = 700, QWidget *parent = nullptr);
    QLabel *titleLabel() const { return title_; }
    QWidget *trailing() const { return trailing_; }

private:
    QLabel *title_;
    QWidget *trailing_;
};

// A divider of thickness 1 in the quiet border colour, centred in its height (48 when none).
class CustomDivider : public QWidget {
    Q_OBJECT
public:
    explicit CustomDivider(std::optional<double> height = std::nullopt, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The header row of an alert dialog: its title and a close button that closes the dialog.
class AlertDialogHeader : public CustomListTile {
    Q_OBJECT
public:
    explicit AlertDialogHeader(const QString &title, QColor titleColor = QColor(), QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *) override;
};
