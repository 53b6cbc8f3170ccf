/*
 * Builds the update prompt and hands the user's answer back to the code that awaits it. show()
 * puts a new dialog in a modal layer and waits; the constructor picks texts and buttons from the
 * mandatory flag, the offline flag and the release, and wires each button to a closure. Retry and
 * Later close the layer with a word that show() returns, while "Update now" goes through
 * openLink() and leaves the dialog up. The closures and openLink() hold the dialog through a
 * QPointer, as it may be deleted before they run or resume.
 */
#include "views/release/update_required_dialog.h"

#include "core/styles/theme_manager.h"
#include "core/localization/app_language.h"
#include "core/platform/platform_channels.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/modal_layer.h"


#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Wraps its text, so long translations grow downwards instead of widening the dialog; bold also
// enlarges the font by 1.2, which marks the headings.
QLabel *label(const QString &text, const QString &name, QWidget *parent, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        f = ThemeManager::scaled(f, 1.2);
        l->setFont(f);
    }
    return l;
}

} // namespace

std::optional<QString> UpdateRequiredDialog::linkOf(const ReleaseCheckData &release, bool offline)
{
    if (offline || !release.latest)
        return std::nullopt;
    // Walks pointers to the three optionals, so no platform data is copied. The order is fixed and
    // does not depend on the running system: with no windows entry, or one without a best link,
    // the android link is returned before ios is looked at.
    for (const auto *platform : {&release.latest->windows, &release.latest->android, &release.latest->ios})
        if (*platform)
            if (const auto link = (*platform)->bestLink())
                return link;
    return std::nullopt;
}

UpdateRequiredDialog::UpdateRequiredDialog(bool mandatory, ReleaseCheckData release, bool offline, QWidget *parent)
    : QWidget(parent), mandatory_(mandatory), release_(std::move(release)), offline_(offline)
{
    setObjectName(QStringLiteral("UpdateRequiredDialog"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto *icon = label(offline_ ? QStringLiteral("⚠") : QStringLiteral("⟳"), QStringLiteral("update_icon"), this);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);

    // Offline counts as required even when mandatory_ is false, since the version could not be
    // checked; the body below tests offline_ first for the same reason.
    const QString title = (offline_ || mandatory_) ? tx(u"تحديث مطلوب", u"Update required", u"Güncelleme gerekli")
                                                   : tx(u"تحديث متاح", u"Update available", u"Güncelleme mevcut");
    column->addWidget(label(title, QStringLiteral("update_title"), this, true));

    QString body;
    if (offline_)
        body = tx(u"لا يوجد اتصال بالإنترنت. يحتاج التطبيق للتحقق من أحدث إصدار مرة واحدة قبل أن تتمكن من المتابعة. يرجى الاتصال بالإنترنت والمحاولة مرة أخرى.",
                  u"No internet connection. The app needs to verify the latest version once before you can continue. Please connect and try again.",
                  u"İnternet bağlantısı yok. Devam edebilmeniz için uygulamanın en son sürümü bir kez doğrulaması gerekiyor. Lütfen bağlanıp tekrar deneyin.");
    else if (mandatory_)
        body = tx(u"يتوفر إصدار جديد. يجب تحديث التطبيق للمتابعة.",
                  u"A new version is available. You must update the app to continue.",
                  u"Yeni bir sürüm mevcut. Devam etmek için uygulamayı güncellemelisiniz.");
    else
        body = tx(u"يتوفر إصدار جديد.", u"A new version is available.", u"Yeni bir sürüm mevcut.");
    // Adds the version as its own paragraph, so "2.4.0" ends the body with "v2.4.0". A missing or
    // empty version adds nothing, which avoids a lone "v".
    if (release_.latest && release_.latest->version && !release_.latest->version->isEmpty())
        body += QStringLiteral("\n\nv") + *release_.latest->version;
    column->addWidget(label(body, QStringLiteral("update_body"), this));

    if (!offline_ && release_.latest) {
        if (const auto notes = release_.latest->notesFor(languageCode(activeLanguage()))) {
            column->addWidget(label(tx(u"ما الجديد", u"What's new", u"Yenilikler"), QStringLiteral("update_whats_new"), this, true));
            auto *scroll = new QScrollArea(this);
            scroll->setObjectName(QStringLiteral("update_notes_box"));
            scroll->setWidgetResizable(true);
            // Long notes scroll inside 140 pixels instead of pushing the buttons down.
            scroll->setMaximumHeight(140);
            scroll->setWidget(label(*notes, QStringLiteral("update_notes"), scroll));
            column->addWidget(scroll);
        }
    }
    if (mandatory_ || offline_) {
        auto *warning = label(tx(u"يرجى عدم إغلاق هذه الشاشة حتى يتم تثبيت التحديث.",
                                 u"Please do not close this screen until the update is installed.",
                                 u"Lutfen guncelleme yuklenene kadar bu ekrani kapatmayin."),
                              QStringLiteral("update_warning"), this);
        column->addWidget(warning);
    }

    QPointer<UpdateRequiredDialog> self(this);
    // Captures the constructor's locals by reference, so it may run only while the constructor
    // does. What outlives it is onTap, which is moved into the button's arguments.
    auto addButton = [&](const QString &name, const QString &text, std::function<void()> onTap, bool outlined) {
        CustomButton::Args args;
        args.text = text;
        args.onTap = std::move(onTap);
        args.fullWidth = true;
        if (outlined) {
            args.hasBorder = true;
            args.color = ColorsManager::white();
            args.textColor = ColorsManager::brandBlue();
        }
        auto *button = new CustomButton(args, this);
        button->setObjectName(name);
        column->addWidget(button);
    };
    const QString retryText = tx(u"إعادة المحاولة", u"Retry", u"Tekrar dene");
    // Returns a closure with its own copies of the guard and the word, because the tap comes long
    // after the constructor has returned. The word becomes the result that show() reads.
    auto closeWith = [self](const QString &result) {
        return [self, result] {
            if (self)
                ModalLayer::close(self, result);
        };
    };
    // Decides the main button: offline gives Retry, a link gives "Update now", and online without
    // a link gives Retry again, so the dialog has a main button in each case.
    const std::optional<QString> link = linkOf(release_, offline_);
    if (offline_) {
        addButton(QStringLiteral("update_retry"), retryText, closeWith(QStringLiteral("retry")), false);
    } else if (link) {
        const QString target = *link;
        addButton(QStringLiteral("update_now"), tx(u"حدّث الآن", u"Update now", u"Şimdi güncelle"),
                  [self, target] {
                      if (self)
                          startDetached(self->openLink(target), self);
                  },
                  false);
    } else {
        addButton(QStringLiteral("update_retry"), retryText, closeWith(QStringLiteral("retry")), false);
    }
    if (!mandatory_)
        addButton(QStringLiteral("update_later"), tx(u"لاحقًا", u"Later", u"Sonra"), closeWith(QStringLiteral("later")), true);
}

QCoro::Task<void> UpdateRequiredDialog::openLink(QString link)
{
    // A link without a scheme, such as a bare host and path, can parse as a valid relative URL, so
    // the scheme is tested too. Either failure returns without a message.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        co_return;
    // Taken before the wait, because the dialog may be gone when the platform answers; the error
    // message is then skipped.
    QPointer<UpdateRequiredDialog> self(this);
    QVariantMap args;
    args.insert(QStringLiteral("url"), url.toString());
    const engine::MethodResponse response =
        co_await PlatformChannels::invoke(QStringLiteral("kavelo/url_launcher"), QStringLiteral("launch"), args);
    // Both are needed: the call can succeed and still answer false when nothing was opened.
    const bool opened = response.isSuccess() && response.value.toBool();
    if (!opened && self)
        startDetached(AppSnackBar::danger(tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"),
                                          std::nullopt, self));
}

QCoro::Task<std::optional<QString>> UpdateRequiredDialog::show(QWidget *context, bool mandatory, ReleaseCheckData release,
                                                               bool offline)
{
    if (!context)
        co_return std::nullopt;
    auto *dialog = new UpdateRequiredDialog(mandatory, std::move(release), offline);
    ModalLayer::Options options;
    options.maxWidth = 440;
    options.margins = QMargins(24, 24, 24, 24);
    // Tap-outside and Escape are both switched off, which leaves the buttons as the dialog's own
    // ways to answer.
    options.barrierDismissible = false;
    options.escapeDismisses = false;
    const QVariant result = co_await ModalLayer::open(context, dialog, options);
    // An invalid QVariant would turn into an empty string, so a layer closed without a word is
    // told apart here and gives none.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}
