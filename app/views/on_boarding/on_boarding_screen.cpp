/*
 * Runs the introduction shown before the app proper: a stack of picture pages with a button that
 * leads on, and a skip chip that leaves at once. When first shown, the page view fills itself with
 * the built-in pages, then asks the service for remote ones and swaps them in if there are some.
 * Both ways out store the "seen" mark before they navigate, and the stored sign-in decides which
 * screen follows. The cache and the services come from the registry and may be absent, so each
 * lookup checks for them first.
 */
#include "views/on_boarding/on_boarding_screen.h"

#include "bindings/registry.h"
#include "core/cache/cache_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "views/shell/screen_factories.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_button.h"
#include "services/auth/auth_service.h"
#include "views/auth/login_screen.h"
#include "views/pharmacy_selection/pharmacy_selection_screen.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A page's picture: it asks for its full height (280) at its own proportions and is fitted into the
// width it gets, whenever it is laid out. Its size never depends on when the page was first laid out,
// so a page built behind the one shown gets its picture at the same size.
class FittedPicture : public QLabel {
public:
    static constexpr int kHeight = 280;
    using QLabel::QLabel;
    // Keeps the unscaled original, since every later fit starts from it. The size hint changes
    // once a picture is there, so the layout has to be told; fitting right away covers the case
    // where no resize follows.
    void setPicture(const QPixmap &picture)
    {
        picture_ = picture;
        updateGeometry();
        fit();
    }
    QSize sizeHint() const override
    {
        if (picture_.isNull())
            return QLabel::sizeHint();
        // The huge width leaves the height as the only limit: a 1000x500 picture asks for 560x280.
        return picture_.size().scaled(QSize(QWIDGETSIZE_MAX, kHeight), Qt::KeepAspectRatio);
    }
    // A minimum width of 1 lets the layout make the label narrower than its picture.
    QSize minimumSizeHint() const override { return picture_.isNull() ? QLabel::minimumSizeHint() : QSize(1, kHeight); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        if (picture_.isNull())
            return;
        // The tighter of width and height wins: a 1000x500 picture becomes 400x200 in a label 400
        // wide, but 560x280 in one 700 wide. The lower bound of 1 covers a label that has no width
        // yet.
        const QSize size = picture_.size().scaled(QSize(std::max(1, width()), kHeight), Qt::KeepAspectRatio);
        // Skips the smooth rescale when the shown pixmap already has this size. Scaling from the
        // original keeps the picture sharp when the label shrinks and grows again.
        if (pixmap().size() != size)
            setPixmap(picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    QPixmap picture_;
};

// Returns null when there is no registry or no cache in it, so callers must check the result.
CacheController *cache()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<CacheController>())
        return nullptr;
    return &Registry::instance().get<CacheController>();
}

// Needs both the flag and a non-empty token; a missing value counts as signed out, and so does a
// missing cache.
bool hasStoredSignIn()
{
    CacheController *c = cache();
    if (!c)
        return false;
    return c->getBool(CacheKeys::loggedIn).value_or(false) && !c->getString(CacheKeys::token).value_or(QString()).isEmpty();
}

// Called when the button of the last page is pressed. Signed out leads to the login, signed in
// without a current role to the pharmacy selection, and signed in with a role to the home entry.
void finishOnboarding()
{
    markOnBoardingSeen();
    if (hasStoredSignIn()) {
        // Reaching this point means hasStoredSignIn() found a cache, so the registry exists and
        // only the service itself needs checking. No service counts as no role.
        const bool hasRole = Registry::instance().isRegistered<AuthService>() &&
                             Registry::instance().get<AuthService>().getCurrentRole().has_value();
        if (!hasRole)
            AppNavigator::replace(QStringLiteral("PharmacySelectionScreen"), new PharmacySelectionScreen());
        else
            AppNavigator::replace(QStringLiteral("/ads_screen"), ScreenFactories::homeEntry()());
        return;
    }
    AppNavigator::clearAndShow(QStringLiteral("LoginScreen"), new LoginScreen());
}

// Unlike finishOnboarding(), this looks only at the stored sign-in and not at the role.
void skipOnboarding()
{
    markOnBoardingSeen();
    if (hasStoredSignIn())
        AppNavigator::clearAndShow(QStringLiteral("HomeEntry"), ScreenFactories::homeEntry()());
    else
        AppNavigator::clearAndShow(QStringLiteral("LoginScreen"), new LoginScreen());
}

} // namespace

// Without a cache nothing is stored, and the callers navigate all the same.
void markOnBoardingSeen()
{
    if (CacheController *c = cache())
        c->write(QStringLiteral("onBoardingOpened"), nlohmann::ordered_json(true));
}

// Draws a fixed state, so each page carries its own indicator. With three pages and index 1 the
// dots are 8, 40 and 8 wide, 68 in all with the two gaps of 6.
PageIndicator::PageIndicator(int currentIndex, int count, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("onboarding_indicator"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    QColor dim = ColorsManager::brandBlue();
    dim.setAlphaF(0.5);
    for (int i = 0; i < count; ++i) {
        auto *dot = new QWidget(this);
        dot->setObjectName(QStringLiteral("onboarding_dot_%1").arg(i));
        dot->setFixedSize(i == currentIndex ? 40 : 8, 8);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                               .arg((i == currentIndex ? ColorsManager::brandBlue() : dim).name(QColor::HexArgb)));
        row->addWidget(dot);
    }
    row->addStretch(1);
}

PageItem::PageItem(const PageContent &page, bool isLast, int currentIndex, int count, std::function<void()> onButton,
                   QNetworkAccessManager *network, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addStretch(1);
    auto *image = new FittedPicture(this);
    image->setObjectName(QStringLiteral("onboarding_image"));
    image->setAlignment(Qt::AlignCenter);
    // The fixed height keeps the texts below in place while a remote picture loads or if it fails.
    image->setFixedHeight(FittedPicture::kHeight);
    if (page.isRemote) {
        image->setText(QStringLiteral("⏳"));
        QNetworkReply *reply = network->get(QNetworkRequest(QUrl(page.image)));
        QPointer<FittedPicture> target(image);
        // With the image as context, the handler does not run once the page has been deleted.
        QObject::connect(reply, &QNetworkReply::finished, image, [reply, target] {
            reply->deleteLater();
            if (!target)
                return;
            QPixmap pixmap;
            // A failed request and data that cannot be decoded end the same way, with the
            // placeholder replaced by a failure sign.
            if (reply->error() == QNetworkReply::NoError && pixmap.loadFromData(reply->readAll()))
                target->setPicture(pixmap);
            else
                target->setText(QStringLiteral("🖼️✕"));
        });
    } else {
        const QPixmap pixmap(QStringLiteral(":/") + page.image);
        if (!pixmap.isNull())
            image->setPicture(pixmap);
    }
    column->addWidget(image);
    auto *title = new QLabel(page.title, this);
    title->setObjectName(QStringLiteral("onboarding_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    QFont f = title->font();
    f.setPixelSize(22);
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);
    auto *description = new QLabel(page.description, this);
    description->setObjectName(QStringLiteral("onboarding_description"));
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    QFont d = description->font();
    d.setPixelSize(14);
    description->setFont(d);
    column->addWidget(description);
    column->addWidget(new PageIndicator(currentIndex, count, this));
    CustomButton::Args args;
    args.text = isLast ? tx(u"ابدا الأن", u"Start Now", u"Hemen Başla") : tx(u"استمر", u"Continue", u"Devam et");
    args.onTap = std::move(onButton);
    args.fullWidth = true;
    auto *button = new CustomButton(args, this);
    button->setObjectName(QStringLiteral("onboarding_button"));
    column->addWidget(button);
    column->addStretch(1);
}

MyPageViewScreen::MyPageViewScreen(OnboardingService *service, QWidget *parent)
    : QWidget(parent), service_(service), stack_(new QStackedWidget(this)), network_(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("MyPageViewScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
}

// A widget can be shown many times, so the flag limits the setup to the first. The built-in pages
// go in before the request starts, which gives the user something to read meanwhile.
void MyPageViewScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (prepared_)
        return;
    prepared_ = true;
    setPages(builtInOnboardingPages());
    if (service_)
        startDetached(loadRemote(), this);
}

QCoro::Task<void> MyPageViewScreen::loadRemote()
{
    // The screen may be deleted while the request is pending, so members are touched after the
    // wait only if this pointer still holds. An empty answer leaves the built-in pages standing.
    QPointer<MyPageViewScreen> self(this);
    const QList<PageContent> remote = co_await service_->getOnboardingPages();
    if (!self || remote.isEmpty())
        co_return;
    setPages(remote);
}

void MyPageViewScreen::setPages(QList<PageContent> pages)
{
    pages_ = std::move(pages);
    // Keeps the user's place where possible: at index 2, a new list of four pages stays there,
    // while one of two pages starts again at 0.
    if (index_ >= pages_.size())
        index_ = 0;
    rebuild();
}

void MyPageViewScreen::next()
{
    // With three pages, index 2 is the last and finishes. An empty list finishes too.
    if (index_ + 1 >= pages_.size()) {
        finishOnboarding();
        return;
    }
    ++index_;
    stack_->setCurrentIndex(index_);
}

void MyPageViewScreen::rebuild()
{
    while (stack_->count() > 0) {
        QWidget *w = stack_->widget(0);
        // Removing a page from the stack does not delete it, but it lowers the count, which ends
        // the loop.
        stack_->removeWidget(w);
        w->deleteLater();
    }
    const int count = int(pages_.size());
    for (int i = 0; i < count; ++i) {
        // Every page is built up front, so all remote pictures are requested at once and not when
        // their page is reached.
        auto *page = new PageItem(pages_[i], i + 1 == count, i, count, [this] { next(); }, network_, stack_);
        page->setObjectName(QStringLiteral("onboarding_page_%1").arg(i));
        stack_->addWidget(page);
    }
    // The stack makes the first page added its current one, so the kept index has to be set again.
    stack_->setCurrentIndex(index_);
}

SkipButton::SkipButton(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *chip = new QPushButton(this);
    chip->setObjectName(QStringLiteral("onboarding_skip"));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setText(tx(u"تخطي", u"Skip", u"Atla") + QLatin1Char(' ') + (isArabic() ? QStringLiteral("«") : QStringLiteral("»")));
    chip->setStyleSheet(QStringLiteral("border-radius: 14px; padding: 4px 14px;"));
    connect(chip, &QPushButton::clicked, this, [] { skipOnboarding(); });
    row->addWidget(chip);
}

OnBoardingScreen::OnBoardingScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OnBoardingScreen"));
    // Null when the service is not registered; the page view then stays with its built-in pages.
    OnboardingService *service = Registry::hasInstance() && Registry::instance().isRegistered<OnboardingService>()
                                     ? &Registry::instance().get<OnboardingService>()
                                     : nullptr;
    auto *outer = new QHBoxLayout(this);
    auto *content = new QWidget(this);
    content->setMaximumWidth(800);
    auto *column = new QVBoxLayout(content);
    auto *topRow = new QWidget(content);
    topRow->setLayoutDirection(Qt::LeftToRight); // the right corner also in right-to-left layouts
    auto *top = new QHBoxLayout(topRow);
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch(1);
    top->addWidget(new SkipButton(topRow));
    column->addWidget(topRow);
    view_ = new MyPageViewScreen(service, content);
    column->addWidget(view_, 1);
    outer->addWidget(content, 1, Qt::AlignHCenter);
}
