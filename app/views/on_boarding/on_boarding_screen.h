#pragma once

#include "services/onboarding/onboarding_service.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class CustomButton;
class QLabel;
class QStackedWidget;
class QNetworkAccessManager;

// The row of dots under a page; the current one is wide.
class PageIndicator : public QWidget {
    Q_OBJECT
public:
    PageIndicator(int currentIndex, int count, QWidget *parent = nullptr);
};

// One page with its image, texts, dots and button.
class PageItem : public QWidget {
    Q_OBJECT
public:
    PageItem(const PageContent &page, bool isLast, int currentIndex, int count, std::function<void()> onButton,
             QNetworkAccessManager *network, QWidget *parent = nullptr);
};

// The pages, changed only through the button.
class MyPageViewScreen : public QWidget {
    Q_OBJECT
public:
    explicit MyPageViewScreen(OnboardingService *service, QWidget *parent = nullptr);

    int currentIndex() const { return index_; }
    const QList<PageContent> &pages() const { return pages_; }
    void setPages(QList<PageContent> pages);
    void next();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QCoro::Task<void> loadRemote();

    OnboardingService *service_;
    QStackedWidget *stack_;
    QNetworkAccessManager *network_;
    QList<PageContent> pages_;
    int index_ = 0;
    bool prepared_ = false;
};

// The skip chip at the top right.
class SkipButton : public QWidget {
    Q_OBJECT
public:
    explicit SkipButton(QWidget *parent = nullptr);
};

// The onboarding shown on a first start, before sign-in.
class OnBoardingScreen : public QWidget {
    Q_OBJECT
public:
    explicit OnBoardingScreen(QWidget *parent = nullptr);
    MyPageViewScreen *pageView() const { return view_; }

private:
    MyPageViewScreen *view_;
};

// Records the onboarding as seen (both the last page's button and skip).
void markOnBoardingSeen();
