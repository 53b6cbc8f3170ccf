#pragma once

#include <QWidget>

class CustomTabsWidget;
class PaymentBatchForm;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

enum class PaymentScreenType { payment };

// The payment screen: a supplier and a customer payment form in two tabs (a strip above the card
// from 1200 pixels, a segmented bar inside it below), and the ways to the payment history and the
// cheque log. Each tab shows a fresh form.
class PaymentBaseScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaymentBaseScreen(PaymentScreenType type = PaymentScreenType::payment, QWidget *parent = nullptr);

    int selectedIndex() const { return selectedIndex_; }
    void selectTab(int index);
    PaymentBatchForm *page() const { return page_; }
    bool wideLayout() const { return wide_; }
    QWidget *tabStrip() const { return strip_; }
    CustomTabsWidget *tabBar() const { return tabs_; }

    void openHistory();
    void openCheckLog();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    // The screen's own texts in the active language (the narrow tab bar anew after a switch); the form
    // keeps what was typed and retranslates itself.
    void retranslate(bool languageChanged);

    PaymentScreenType type_;
    int selectedIndex_ = 0;
    bool wide_ = false;
    bool built_ = false;
    QVBoxLayout *column_ = nullptr;
    QWidget *content_ = nullptr;
    QWidget *strip_ = nullptr;
    CustomTabsWidget *tabs_ = nullptr;
    PaymentBatchForm *page_ = nullptr;
    QLabel *title_ = nullptr;
    QToolButton *history_ = nullptr;
    QToolButton *log_ = nullptr;
};
