#include "controllers/language/language_controller.h"
#include "controllers/theme/theme_controller.h"
#include "core/localization/app_localizations.h"
#include "core/localization/retranslate_in_place.h"
#include "core/localization/text_catalogue.h"
#include "core/widgets/person_card.h"
#include "core/widgets/custom_button.h"
#include "core/styles/theme_manager.h"
#include "shell_fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QCoro/QCoroTask>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// A sample screen: builds once, sets its texts in retranslate(), keeps what the user typed.
class SampleScreen : public QWidget {
public:
    SampleScreen()
    {
        auto *layout = new QVBoxLayout(this);
        title = new QLabel(this);
        field = new QLineEdit(this);
        layout->addWidget(title);
        layout->addWidget(field);
        retranslate();
    }
    void retranslate() { title->setText(tx(u"حفظ", u"Save", u"Kaydet")); ++translations; }
    QLabel *title;
    QLineEdit *field;
    int translations = 0;

protected:
    void changeEvent(QEvent *e) override
    {
        if (e->type() == QEvent::LanguageChange)
            retranslate();
        QWidget::changeEvent(e);
    }
};

class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        activeLanguageObs().set(AppLanguage::Arabic);
    }
    MapSettings settings;
};
} // namespace

TEST_F(LanguageTest, LoadsTheStoredChoice)
{
    struct Case {
        std::optional<QVariant> stored;
        QString locale;
        AppLanguage shown;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {
        {std::nullopt, "ar", AppLanguage::Arabic, Qt::RightToLeft},
        {QVariant(QStringLiteral("en")), "en", AppLanguage::English, Qt::LeftToRight},
        {QVariant(QStringLiteral("tr")), "tr", AppLanguage::Turkish, Qt::LeftToRight},
        // An unknown code stays the locale; the application shows Arabic.
        {QVariant(QStringLiteral("fr")), "fr", AppLanguage::Arabic, Qt::RightToLeft},
        // A value that is not text is reported and gives Arabic.
        {QVariant(42), "ar", AppLanguage::Arabic, Qt::RightToLeft},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.toStdString());
        MapSettings s;
        if (c.stored)
            s.values->insert("lang", *c.stored);
        QGuiApplication::setLayoutDirection(c.direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
        LanguageController controller(s.access());
        controller.onInit();
        EXPECT_EQ(controller.locale(), c.locale);
        EXPECT_EQ(activeLanguage(), c.shown);
        EXPECT_EQ(QGuiApplication::layoutDirection(), c.direction);
        ASSERT_NE(AppLocalizations::current(), nullptr);
        EXPECT_EQ(AppLocalizations::current()->localeName(), languageCode(c.shown));
        EXPECT_TRUE(s.writes->isEmpty());
    }
}

TEST_F(LanguageTest, SwitchFlipsDirectionAndRetranslatesInPlace)
{
    LanguageController controller(settings.access());
    controller.onInit();
    SampleScreen screen;
    screen.show();
    screen.field->setText(QStringLiteral("draft 12"));
    EXPECT_EQ(screen.title->text(), QString::fromUtf8("حفظ"));

    struct Step {
        const char *code;
        const char *title;
        Qt::LayoutDirection direction;
    };
    const Step steps[] = {{"en", "Save", Qt::LeftToRight}, {"tr", "Kaydet", Qt::LeftToRight},
                          {"ar", "حفظ", Qt::RightToLeft}, {"ar", "حفظ", Qt::RightToLeft}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.code);
        QCoro::waitFor(controller.changeLanguage(QString::fromLatin1(s.code)));
        EXPECT_EQ(settings.writes->last(), QStringLiteral("lang=") + s.code);
        EXPECT_EQ(controller.locale(), s.code);
        EXPECT_EQ(screen.title->text(), QString::fromUtf8(s.title));
        EXPECT_EQ(screen.layoutDirection(), s.direction);
        EXPECT_EQ(screen.field->text(), "draft 12"); // state survives the switch
    }
    EXPECT_EQ(settings.writes->size(), 4); // the active language is stored again
    EXPECT_NE(dynamic_cast<const AppLocalizationsAr *>(AppLocalizations::of(&screen)), nullptr);
}

// A window that rebuilds on the change and so deletes another window (the pop-up list a screen owns is
// a top-level widget of its own): the deleted one is not sent the event, the switch goes on.
TEST_F(LanguageTest, AWindowDeletedByAnotherOnTheSwitchIsPassedOver)
{
    class Rebuilding : public QWidget {
    public:
        QPointer<QWidget> owned;
        int changes = 0;

    protected:
        void changeEvent(QEvent *e) override
        {
            if (e->type() == QEvent::LanguageChange) {
                ++changes;
                delete owned.data();
            }
            QWidget::changeEvent(e);
        }
    };
    LanguageController controller(settings.access());
    controller.onInit();
    auto *first = new Rebuilding;
    auto *second = new Rebuilding;
    first->owned = second;
    second->owned = first;
    QPointer<Rebuilding> one(first), other(second);
    QCoro::waitFor(controller.changeLanguage(QStringLiteral("en")));
    ASSERT_TRUE(one || other);
    ASSERT_FALSE(one && other);
    Rebuilding *left = one ? one.data() : other.data();
    EXPECT_EQ(left->changes, 1);
    EXPECT_EQ(activeLanguage(), AppLanguage::English);
    delete left;
}

TEST_F(LanguageTest, FailedStoreIsReportedAndLeavesTheLanguage)
{
    SettingsAccess failing = settings.access();
    failing.write = [](QString, QVariant) -> QCoro::Task<void> {
        throw std::runtime_error("disk full");
        co_return;
    };
    LanguageController controller(failing);
    controller.onInit();
    QCoro::waitFor(controller.changeLanguage(QStringLiteral("en")));
    EXPECT_EQ(controller.locale(), "ar");
    EXPECT_EQ(activeLanguage(), AppLanguage::Arabic);
}

TEST(ThemeControllerTest, OnlyDarkInLowerCaseSelectsDark)
{
    const std::pair<std::optional<QVariant>, bool> cases[] = {
        {QVariant(QStringLiteral("dark")), true},   {QVariant(QStringLiteral("Dark")), false},
        {QVariant(QStringLiteral("night")), false}, {QVariant(QStringLiteral("light")), false},
        {QVariant(1), false},                       {std::nullopt, false},
    };
    for (const auto &[stored, dark] : cases) {
        MapSettings s;
        if (stored)
            s.values->insert("theme", *stored);
        ThemeController controller(s.access());
        EXPECT_EQ(controller.isDark(), dark);
        EXPECT_EQ(isDarkMode(), dark);
    }
}

TEST(ThemeControllerTest, ToggleStoresEachWordAndRepaints)
{
    MapSettings s;
    ThemeController controller(s.access());
    int notified = 0;
    QObject::connect(&controller, &ThemeController::themeChanged, &controller, [&notified] { ++notified; });
    QCoro::waitFor(controller.toggle());
    EXPECT_TRUE(isDarkMode());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), argb(0xFF0F1217));
    EXPECT_EQ(ThemeManager::appliedOverlayStyle(), &ThemeManager::darkContentOverlayStyle());
    QCoro::waitFor(controller.toggle());
    EXPECT_FALSE(isDarkMode());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), argb(0xFFF5F7FA));
    EXPECT_EQ(*s.writes, QStringList({"theme=dark", "theme=light"}));
    QCoro::waitFor(controller.setDarkMode(false));
    EXPECT_EQ(s.writes->size(), 2); // the current mode writes nothing
    EXPECT_EQ(notified, 2);
}

TEST(ThemeManagerTest, ThemeTablesKeepTheirAlpha)
{
    const ThemeData light = ThemeManager::getThemeData();
    const ThemeData dark = ThemeManager::getDarkThemeData();
    EXPECT_EQ(light.primary, argb(0xFF0277BF));
    EXPECT_EQ(dark.surface, argb(0xFF181D25));
    EXPECT_NEAR(light.hover.alphaF(), 0.06, 0.01);
    EXPECT_NEAR(dark.scrollbarThumb.alphaF(), 0.24, 0.01);
    EXPECT_EQ(ThemeManager::font(14).families().first(), "Cairo");
}

// The catalogue turns a text of the interface from one language to another: whole, with what was put
// in its place holders, or as known texts joined by separators; a text it does not know, or one
// already in the new language, it leaves.
TEST(TextCatalogueTest, TurnsKnownTextsWholeFilledOrJoinedAndLeavesTheRest)
{
    TextCatalogue::add(QString::fromUtf8("رصيد الصندوق"), "Box balance", "Kasa bakiyesi");
    TextCatalogue::add(QString::fromUtf8("%1 صنف في %2"), "%1 items in %2", "%2 içinde %1 ürün");
    TextCatalogue::add(QString::fromUtf8("المستودع الغربي"), "The west store", "Batı deposu");
    TextCatalogue::add(QString::fromUtf8("احفظ كلمة المرور، ولا تشاركها."), "Keep the password, share it with no one.",
                       "Parolayı saklayın, kimseyle paylaşmayın.");
    struct Case {
        const char *text;
        AppLanguage from, to;
        std::optional<const char *> turned;
    };
    const Case cases[] = {
        {"رصيد الصندوق", AppLanguage::Arabic, AppLanguage::English, "Box balance"},
        {"Box balance", AppLanguage::English, AppLanguage::Turkish, "Kasa bakiyesi"},
        // A text left from an earlier switch turns too.
        {"Kasa bakiyesi", AppLanguage::English, AppLanguage::Arabic, "رصيد الصندوق"},
        // Place holders keep their values, in the order of the new language; a known text put in one turns.
        {"12 items in The west store", AppLanguage::English, AppLanguage::Turkish, "Batı deposu içinde 12 ürün"},
        {"٣ صنف في المستودع الغربي", AppLanguage::Arabic, AppLanguage::English, "٣ items in The west store"},
        // Joined texts: each known part turns, what stands between stays.
        {"Box balance: 150.00", AppLanguage::English, AppLanguage::Arabic, "رصيد الصندوق: 150.00"},
        {"+ Box balance", AppLanguage::English, AppLanguage::Turkish, "+ Kasa bakiyesi"},
        {"Box balance *", AppLanguage::English, AppLanguage::Turkish, "Kasa bakiyesi *"},
        {"رصيد الصندوق 150.00 ₪", AppLanguage::Arabic, AppLanguage::English, "Box balance 150.00 ₪"},
        {"رصيد الصندوق 40", AppLanguage::Arabic, AppLanguage::English, std::nullopt},
        // A known text after a mark (a bullet, a crumb's slash) turns whole, separators inside it and all.
        {"▪ احفظ كلمة المرور، ولا تشاركها.", AppLanguage::Arabic, AppLanguage::English,
         "▪ Keep the password, share it with no one."},
        {"/ رصيد الصندوق", AppLanguage::Arabic, AppLanguage::Turkish, "/ Kasa bakiyesi"},
        // The sources' own texts are known without being added.
        {"No screen is defined for this path", AppLanguage::English, AppLanguage::Turkish,
         "Bu yol için tanımlanmış bir ekran yok"},
        // Unknown texts, data and texts already in the new language stay as they are.
        {"Layla Haddad", AppLanguage::English, AppLanguage::Arabic, std::nullopt},
        {"150.00", AppLanguage::English, AppLanguage::Arabic, std::nullopt},
        {"Box balance", AppLanguage::Arabic, AppLanguage::English, std::nullopt},
        {"", AppLanguage::English, AppLanguage::Arabic, std::nullopt},
        {"Box balance", AppLanguage::English, AppLanguage::English, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QString> turned = TextCatalogue::translate(QString::fromUtf8(c.text), c.from, c.to);
        ASSERT_EQ(turned.has_value(), c.turned.has_value());
        if (c.turned)
            EXPECT_EQ(*turned, QString::fromUtf8(*c.turned));
    }
}

// A screen that only builds its texts once follows a switch all the same: its labels, buttons, tabs,
// hints, list items and column heads turn, while what was typed (even a known text) and what was
// chosen stay.
TEST_F(LanguageTest, AScreenBuiltOnceTurnsInPlaceKeepingWhatWasTypedAndChosen)
{
    LanguageController controller(settings.access());
    controller.onInit();
    QWidget screen;
    auto *layout = new QVBoxLayout(&screen);
    auto *label = new QLabel(tx(u"حفظ", u"Save", u"Kaydet"), &screen);
    auto *button = new QPushButton(tx(u"إلغاء", u"Cancel", u"İptal"), &screen);
    button->setToolTip(tx(u"حفظ", u"Save", u"Kaydet"));
    auto *field = new QLineEdit(&screen);
    field->setPlaceholderText(tx(u"بحث", u"Search", u"Ara"));
    field->setText(tx(u"حفظ", u"Save", u"Kaydet"));
    auto *choice = new QComboBox(&screen);
    choice->addItems({tx(u"حفظ", u"Save", u"Kaydet"), tx(u"إلغاء", u"Cancel", u"İptal")});
    choice->setCurrentIndex(1);
    auto *tabs = new QTabBar(&screen);
    tabs->addTab(tx(u"حفظ", u"Save", u"Kaydet"));
    tabs->addTab(tx(u"بحث", u"Search", u"Ara"));
    tabs->setCurrentIndex(1);
    auto *table = new QTableView(&screen);
    auto *model = new QStandardItemModel(0, 1, table);
    model->setHorizontalHeaderLabels({tx(u"بحث", u"Search", u"Ara")});
    table->setModel(model);
    auto *painted = new CustomButton(CustomButton::Args{tx(u"إلغاء", u"Cancel", u"İptal")}, &screen);
    for (QWidget *w : std::initializer_list<QWidget *>{label, button, field, choice, tabs, table, painted})
        layout->addWidget(w);
    screen.show();

    struct Step {
        const char *code;
        const char *save, *cancel, *search;
    };
    const Step steps[] = {{"en", "Save", "Cancel", "Search"}, {"tr", "Kaydet", "İptal", "Ara"}, {"ar", "حفظ", "إلغاء", "بحث"}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.code);
        QCoro::waitFor(controller.changeLanguage(QString::fromLatin1(s.code)));
        const QString save = QString::fromUtf8(s.save), cancel = QString::fromUtf8(s.cancel),
                      search = QString::fromUtf8(s.search);
        EXPECT_EQ(label->text(), save);
        EXPECT_EQ(button->text(), cancel);
        EXPECT_EQ(button->toolTip(), save);
        EXPECT_EQ(field->placeholderText(), search);
        EXPECT_EQ(choice->itemText(0), save);
        EXPECT_EQ(choice->currentText(), cancel);
        EXPECT_EQ(tabs->tabText(0), save);
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_EQ(model->horizontalHeaderItem(0)->text(), search);
        EXPECT_EQ(painted->text(), cancel);
        // Typed in Arabic, kept in every language.
        EXPECT_EQ(field->text(), QString::fromUtf8("حفظ"));
    }
}

// Data that reads as a text of the interface stays as it is through a switch: a customer named "Cash"
// on a person card, and whatever a screen marks as data with all under it, while the captions beside
// them turn.
TEST_F(LanguageTest, DataThatReadsAsAnInterfaceTextStaysThroughASwitch)
{
    LanguageController controller(settings.access());
    controller.onInit();
    QCoro::waitFor(controller.changeLanguage(QStringLiteral("en")));
    QWidget screen;
    auto *layout = new QVBoxLayout(&screen);
    auto *caption = new QLabel(tx(u"حفظ", u"Save", u"Kaydet"), &screen);
    PersonCard::Args person;
    person.name = QStringLiteral("Cash");
    person.nickname = QStringLiteral("Save");
    person.phone = QStringLiteral("0599123456");
    auto *card = new PersonCard(person, &screen);
    auto *row = new QWidget(&screen);
    auto *rowLayout = new QHBoxLayout(row);
    auto *rowName = new QLabel(QStringLiteral("Cash"), row);
    rowLayout->addWidget(rowName);
    markShowsData(row);
    for (QWidget *w : std::initializer_list<QWidget *>{caption, card, row})
        layout->addWidget(w);
    screen.show();
    const auto shownName = [card] { return card->findChild<QWidget *>("person_name")->property("text").toString(); };
    const auto shownNickname = [card] { return card->findChild<QWidget *>("person_nickname")->property("text").toString(); };
    for (const char *code : {"tr", "ar", "en"}) {
        SCOPED_TRACE(code);
        QCoro::waitFor(controller.changeLanguage(QString::fromLatin1(code)));
        EXPECT_EQ(caption->text(), tx(u"حفظ", u"Save", u"Kaydet"));
        EXPECT_EQ(shownName(), "Cash");
        EXPECT_EQ(shownNickname(), "(Save)");
        EXPECT_EQ(rowName->text(), "Cash");
    }
}
