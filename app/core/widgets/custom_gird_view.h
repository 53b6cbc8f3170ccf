#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;

// A navigation card: title, route name, and whether it is not ready yet.
struct DepartmentEntity {
    QString title;
    QString routeName;
    bool isNotReady = false;
};

// A non-scrolling grid of navigation cards: 4 columns on desktop, 3 on tablets, 2 otherwise,
// never more than the cards. A ready card opens its route; one not ready shows "Coming soon!".
class CustomGirdView : public QWidget {
    Q_OBJECT
public:
    explicit CustomGirdView(QList<DepartmentEntity> items, QWidget *parent = nullptr);

    void setItems(QList<DepartmentEntity> items);
    const QList<DepartmentEntity> &items() const { return items_; }
    int columns() const;
    double aspectRatio() const;
    int rowSpacing() const;
    int columnSpacing() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void rebuild();
    void layoutCards();

    QList<DepartmentEntity> items_;
    QList<QWidget *> cards_;
};
