// The header's language button stands above an open dialog's shade: a click where it is drawn switches
// the language and the dialog stays open, its texts in the new language, its direction the new
// language's, what was typed in it kept and its field still taking keys. Each dialog of the table is
// opened over the shell, typed into, and taken through the three languages by the button.
#include "core/localization/app_language.h"
#include "core/localization/retranslate_in_place.h"
#include "core/localization/text_catalogue.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/period_filter_dialog.h"
#include "shell_frame_fixture.h"
#include "support/language_switch.h"
#include "support/shown_texts.h"
#include "views/customers/screens/add_customer_screen.h"
#include "views/employees/screens/add_employee_screen.h"
#include "views/expenses/add_expense_screen.h"
#include "views/financial_department/widgets/add_bank_sheet.h"
#include "views/pos/widgets/custom_payment_way.h"
#include "views/shortages/widgets/shortage_forms.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <functional>

namespace {

// What the dialog still shows of the language it was switched from: a text the catalogue turns into
// another in the new language, or Arabic letters outside Arabic (data left by design aside).
// A text the application itself gives in `to` in Arabic letters (a Turkish text the system writes in
// Arabic, "لم يتم العثور على منتجات"): known as a text of `to`, it reads in English as another.
bool ownTextIn(const QString &text, AppLanguage to)
{
    return to != AppLanguage::English && TextCatalogue::translate(text, to, AppLanguage::English).has_value();
}

QStringList staleTexts(QWidget *card, AppLanguage from, AppLanguage to)
{
    QStringList stale;
    QList<QWidget *> widgets = card->findChildren<QWidget *>();
    widgets.prepend(card);
    for (QWidget *w : widgets) {
        if ((w != card && !w->isVisibleTo(card)) || leftByRetranslation(w))
            continue;
        QStringList texts = ownTextsShown(w);
        if (auto *picker = qobject_cast<CustomContainer *>(w)) // the chosen item or the hint of a picker
            texts << picker->shownText();
        for (const QString &text : texts)
            if (TextCatalogue::translate(text, from, to) ||
                (to != AppLanguage::Arabic && hasArabicLetters(text) && !ownTextIn(text, to)))
                stale << text;
    }
    return stale;
}

// The first field of the dialog a person can type into.
QLineEdit *firstField(QWidget *card)
{
    for (QLineEdit *field : card->findChildren<QLineEdit *>())
        if (field->isVisibleTo(card) && field->isEnabled() && !field->isReadOnly() && field->width() > 20)
            return field;
    return nullptr;
}

// The dialog's task, its result left: the table only looks at the open dialog.
template <typename T>
QCoro::Task<void> resultLeft(QCoro::Task<T> task)
{
    co_await std::move(task);
}

} // namespace

class DialogLanguageSwitch : public ShellFrameDemo {
protected:
    struct Case {
        const char *name;
        std::function<void(QWidget *page)> open; // opens the dialog over the page shown
        const char *route = nullptr;             // the page to open it from; the Reports section when none
        bool typed = true;                       // whether it has a field to type into
    };
    QList<Case> cases()
    {
        const QString org = demoOrganizationId;
        return {
            {"Add Expense",
             [this](QWidget *page) {
                 startDetached(resultLeft(CustomAlertMixin::showAlert(page, new AddExpenseScreen(std::nullopt, true), 0.4)), &window);
             },
             "/expenses_screen"},
            {"Add Customer", [this](QWidget *page) { startDetached(resultLeft(AddCustomerScreen::open(page)), &window); }},
            {"Add Employee", [this](QWidget *page) { startDetached(AddEmployeeScreen::open(page), &window); }},
            {"Checkout",
             [this, org](QWidget *page) {
                 CustomPaymentWay::Args args;
                 args.total = args.subtotal = 100;
                 args.organizationId = org;
                 startDetached(CustomPaymentWay::show(page, std::move(args)), &window);
                 // By bank: the mode with fields to type into.
                 QWidget *bank = nullptr;
                 eventually([&] { return (bank = shown("pos_payment_mode_2")) != nullptr; });
                 if (bank)
                     click(bank);
             }},
            {"Add Shortage",
             [this](QWidget *page) {
                 const ProductSearch search = [](QString) -> QCoro::Task<QList<PurchaseSearchProductModel>> { co_return {}; };
                 startDetached(resultLeft(AddShortageSheet::show(page, std::nullopt, {}, {}, search, {})), &window);
             }},
            {"Add Bank",
             [this, org](QWidget *page) {
                 startDetached(resultLeft(AddBankSheet::open(page, org, tx(u"إضافة بنك", u"Add Bank", u"Banka Ekle"))), &window);
             },
             nullptr, false},
            {"Period filter",
             [this](QWidget *page) { startDetached(resultLeft(showPeriodFilterDialog(page, std::nullopt, std::nullopt)), &window); },
             nullptr, false},
            {"Confirmation",
             [this](QWidget *page) {
                 ConfirmDialogArgs args;
                 args.details = {{tx(u"قبل", u"Before", u"Önce"), QStringLiteral("100.00")}};
                 const QString title = tx(u"تغيير الرصيد الافتتاحي", u"Opening balance change", u"Açılış bakiyesi değişikliği");
                 startDetached(resultLeft(AppConfirmDialog::show(page, ConfirmKind::warning, title, args)), &window);
             },
             nullptr, false},
        };
    }
    // The shown widget of that name.
    template <typename T = QWidget>
    T *shown(const char *name)
    {
        for (T *w : window.findChildren<T *>(QString::fromLatin1(name)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // The language button of the header shown.
    QToolButton *globe() { return shown<QToolButton>("header_language"); }
    QString locale() { return registry->get<LanguageController>().locale(); }
    // A click where the button is drawn, through the window (so onto whatever is drawn on top there).
    void clickWhereDrawn(QWidget *w)
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, w->mapTo(&window, w->rect().center()));
    }
};

TEST_F(DialogLanguageSwitch, TheGlobeSwitchesTheLanguageOfAnOpenDialogThatKeepsWhatWasTyped)
{
    LanguageSwitches switches;
    openReportsSection();
    if (HasFatalFailure())
        return;
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        QWidget *page = c.route ? pageShown(open(QString::fromLatin1(c.route))) : pageShown(stack->currentWidget());
        ASSERT_NE(page, nullptr);
        settle();
        c.open(page);
        QPointer<ModalLayer> layer;
        ASSERT_EVENTUALLY((layer = ModalLayer::topmost(&window)) != nullptr);
        settle();
        QPointer<QWidget> card = layer->card();
        QPointer<QLineEdit> field;
        if (c.typed) {
            // A dialog may build its fields once what it reads is in.
            ASSERT_EVENTUALLY((field = firstField(card)) != nullptr);
            field->setFocus();
            QTest::keyClicks(field, "12");
        }
        const QString typed = field ? field->text() : QString();
        // Through the three languages and back.
        for (int turn = 0; turn < 3; ++turn) {
            const AppLanguage from = languageFromCode(locale());
            const QString next = Header::nextLanguage(locale());
            SCOPED_TRACE(next.toStdString());
            QToolButton *button = globe();
            ASSERT_NE(button, nullptr);
            clickWhereDrawn(button);
            ASSERT_EVENTUALLY(locale() == next && activeLanguage() == languageFromCode(next));
            settle();
            ASSERT_TRUE(layer && !layer->isClosed() && ModalLayer::topmost(&window) == layer) << "the dialog closed";
            ASSERT_TRUE(card);
            EXPECT_EQ(staleTexts(card, from, languageFromCode(next)).join(" | ").toStdString(), "");
            EXPECT_EQ(card->layoutDirection(), languageFromCode(next) == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
            if (field) {
                EXPECT_EQ(field->text(), typed) << "what was typed is kept";
                EXPECT_TRUE(field->hasFocus()) << "the field still takes the keys";
            }
        }
        if (field) {
            QTest::keyClicks(field, "3");
            EXPECT_TRUE(field->text().endsWith('3')) << field->text().toStdString();
        }
        layer->finish();
        settle();
        back();
    }
}
