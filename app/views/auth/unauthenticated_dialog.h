#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class CustomCrudBtn;
class QLabel;

// The notice shown when the server no longer accepts the session: an error badge, a title, a short
// text and one OK button. It cannot be dismissed by a click outside or Escape; only OK closes it.
class UnauthenticatedDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 460;

    explicit UnauthenticatedDialog(QWidget *parent = nullptr);

    // Shows the dialog over context's window and completes once it was closed (at once when there
    // is no window to show it in).
    static QCoro::Task<void> showModal(QWidget *context);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void retranslate();
    void acknowledge();

    QLabel *title_ = nullptr;
    QLabel *message_ = nullptr;
    CustomCrudBtn *ok_ = nullptr;
};

// The circular light-red badge with the error icon.
class UnauthenticatedBadge : public QWidget {
    Q_OBJECT
public:
    explicit UnauthenticatedBadge(int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int size_;
};
