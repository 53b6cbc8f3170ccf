#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QHBoxLayout;

// Page chips with first, previous, next and last buttons and the range text, laid out right to
// left.
class PaginationBar : public QWidget {
    Q_OBJECT
public:
    struct Args {
        int totalItems = 0;
        int pageSize = 10;
        int currentPage = 1;  // 1-based
        std::function<void(int)> onPageChanged;
        int maxVisiblePages = 7;
        Qt::LayoutDirection textDirection = Qt::RightToLeft;
    };

    explicit PaginationBar(Args args, QWidget *parent = nullptr);
    void setArgs(Args args);
    const Args &args() const { return args_; }

    int totalPages() const;
    // At most `most` page numbers around the current one, sliding to keep the count at either end.
    static QList<int> visiblePages(int current, int total, int most = 7);
    QString rangeText() const;

protected:
    void changeEvent(QEvent *) override;

private:
    void rebuild();
    Args args_;
    QLabel *range_ = nullptr;
    QWidget *buttons_ = nullptr;
};
