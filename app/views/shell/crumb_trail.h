#pragma once

#include <QList>
#include <QWidget>

class QPushButton;

// The crumb of a page header: its parts in one row, fitted into the width the bar leaves it, so that
// it never runs under the controls beside it. A crumb too long for its place keeps its first and its
// last part and drops the parts between them, from the first of those on, with "…" in their place;
// when the first and the last alone are still too long, the last is cut in its middle. A part cut or
// dropped keeps its whole text, which its tooltip shows.
class CrumbTrail : public QWidget {
    Q_OBJECT
public:
    explicit CrumbTrail(QWidget *parent = nullptr);

    // Removes and frees every part.
    void clear();
    // Adds a part at the end; its text as given is its whole text ("&" stands for itself).
    void addPart(QPushButton *part);
    const QList<QPushButton *> &parts() const { return parts_; }
    // The whole text of a part, whatever it shows now.
    static QString wholeText(const QPushButton *part);
    // The text a part shows now (empty when it is dropped).
    static QString shownText(const QPushButton *part);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();
    static int widthFor(QPushButton *part, const QString &text);
    static void show(QPushButton *part, const QString &text);

    QList<QPushButton *> parts_;
    QPushButton *gap_ = nullptr;
    bool fitting_ = false;
};
