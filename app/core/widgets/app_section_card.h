#pragma once

#include <QMargins>
#include <QScrollArea>
#include <QWidget>

// On desktop windows the child in the card decoration with margin and padding; on smaller
// windows the child alone.
class AppSectionCard : public QWidget {
    Q_OBJECT
public:
    AppSectionCard(QWidget *child, QMargins margin = {}, QMargins padding = {}, QWidget *parent = nullptr);
    bool showsCard() const { return card_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void apply();
    QMargins margin_;
    QMargins padding_;
    bool card_ = false;
};

// A vertical scroll view with padding and an always-visible scroll bar.
class AppScrollView : public QScrollArea {
    Q_OBJECT
public:
    AppScrollView(QWidget *child, QMargins padding = {}, QWidget *parent = nullptr);
};

// Makes a scroll view's scroll bars always visible (and draggable, as Qt's are).
class AppScrollbar {
public:
    AppScrollbar() = delete;
    static void apply(QAbstractScrollArea *view, Qt::Orientations orientations = Qt::Vertical);
};
