#include "controllers/language/language_controller.h"

#include "core/error/app_errors.h"
#include "core/localization/app_localizations.h"
#include "core/localization/retranslate_in_place.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

LanguageController::LanguageController(SettingsAccess settings) : settings_(std::move(settings)) {}

LanguageController::~LanguageController()
{
    if (qtTranslator_)
        QCoreApplication::removeTranslator(qtTranslator_);
    delete qtTranslator_;
}

void LanguageController::onInit() { loadSavedLanguage(); }

void LanguageController::loadSavedLanguage()
{
    qInfo().noquote() << "==>>>> running load locale:||||";
    try {
        const std::optional<QVariant> stored = settings_.read ? settings_.read(QString::fromLatin1(kLangKey)) : std::nullopt;
        if (!stored || stored->isNull()) {
            locale_ = QStringLiteral("ar");
        } else {
            if (stored->typeId() != QMetaType::QString)
                throw std::runtime_error("the stored language is not text");
            locale_ = stored->toString();
        }
        qInfo().noquote() << "=>>>>>>>>> load lang = " + locale_;
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("LanguageController.loadSavedLanguage"));
        locale_ = QStringLiteral("ar");
    }
    applyToApplication();
    emit localeChanged(locale_);
}

QCoro::Task<void> LanguageController::changeLanguage(QString code)
{
    QPointer<LanguageController> self(this);
    try {
        if (settings_.write)
            co_await settings_.write(QString::fromLatin1(kLangKey), QVariant(code));
        if (!self)
            co_return;
        locale_ = code;
        applyToApplication();
        emit localeChanged(locale_);
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("LanguageController.changeLanguage"));
    }
}

// Switches the running application: the active language, its text source, Qt's own widget texts,
// the layout direction, then a synchronous LanguageChange to every top-level widget so that every
// screen retranslates in place; what a screen built once and did not set again turns through the
// text catalogue.
void LanguageController::applyToApplication()
{
    const AppLanguage language = this->language();
    const AppLanguage previous = activeLanguage();
    const QString code = languageCode(language); // unsupported codes resolve to Arabic
    activeLanguageObs().set(language);
    AppLocalizations::install(lookupAppLocalizations(code));

    if (!QCoreApplication::instance())
        return;
    if (qtTranslator_) {
        QCoreApplication::removeTranslator(qtTranslator_);
        delete qtTranslator_;
        qtTranslator_ = nullptr;
    }
    auto *translator = new QTranslator;
    if (code != QLatin1String("en")
        && translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qtTranslator_ = translator;
        QCoreApplication::installTranslator(qtTranslator_);
    } else {
        delete translator;
    }

    // Set explicitly: an installed Arabic translation would otherwise flip the direction by itself.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // A screen that rebuilds on the change deletes the windows it owns (a list's pop-up, say), which
        // are top-level widgets of their own: each is looked at again before it is sent the event.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget> &w : windows) {
            if (!w)
                continue;
            QEvent event(QEvent::LanguageChange);
            QCoreApplication::sendEvent(w, &event);
        }
        // What the screens did not draw again themselves turns in place: every window, shown or kept
        // hidden, with what was typed and chosen in it.
        for (const QPointer<QWidget> &w : windows)
            if (w)
                retranslateInPlace(w, previous, language);
    }
}
