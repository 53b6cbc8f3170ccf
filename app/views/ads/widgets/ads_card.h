#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class CustomListTile;
class QVBoxLayout;

// A block of the home feed in the shared card decoration, with its content in a column.
class AdsCard : public QWidget {
    Q_OBJECT
public:
    explicit AdsCard(QWidget *parent = nullptr);
    QVBoxLayout *column() const { return column_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVBoxLayout *column_;
};

// The heading row of a feed section: its title and, when an action is given, the action chip (the
// label in bold blue and a forward arrow on a light-blue pill with a thin blue border).
CustomListTile *adsSectionHeading(const QString &title, const QString &actionLabel, std::function<void()> action,
                                  QWidget *parent);

// A label that keeps to one line and cuts its text with an ellipsis at its width.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return text_; }
    void setColor(const QColor &color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
    QColor color_;
};
