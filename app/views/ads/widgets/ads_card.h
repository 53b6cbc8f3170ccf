#pragma once

#include "core/widgets/elided_label.h"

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
