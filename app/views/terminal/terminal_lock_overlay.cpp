/*
 * Puts an operator picker over the window while terminal mode is on and nobody is active, or while
 * an active operator has asked for a manager's approval. The overlay decides from three
 * observables whether a picker must exist and in which of the two modes; the picker walks through
 * a list, a PIN page and an enrollment page. Picker handlers change plain state fields and then
 * call refresh(), which writes that state into the widgets. Service calls run as detached
 * coroutines that check, after each wait, whether the picker still exists. A successful sign-in
 * does not close the picker directly: the overlay removes it when the observables change. The
 * content gate reads the same conditions to disable the pages underneath.
 */
#include "views/terminal/terminal_lock_overlay.h"

#include "core/localization/app_language.h"
#include "core/utils/arabic_digits_input_formatter.h"
#include "core/utils/detach.h"
#include "core/widgets/labeled_text_field.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// The flag lives in a function-local static, so it is built on first use and the picker, the
// overlay and the gate share one instance. Setting it to true has an effect only while terminal
// mode is on and an operator is active, see overrideRequested().
Observable<bool> &terminalOverridePickerRequested()
{
    static Observable<bool> requested(false);
    return requested;
}

// Returns a null string for ok, which showResult() turns into "no error". Each other status yields
// a text in three languages.
QString terminalSignInMessage(const TerminalSignInResult &r)
{
    using S = TerminalSignInStatus;
    switch (r.status) {
    case S::ok:
        return QString();
    case S::wrongPin: {
        // The count is optional, so a wrong PIN without one gets the short text and no number.
        if (!r.attemptsLeft)
            return tx(u"الرمز السري غير صحيح.", u"Wrong PIN.", u"Yanlış PIN.");
        const int n = *r.attemptsLeft;
        const QString ns = QString::number(n);
        QString ar;
        // Arabic has separate singular and dual forms, so 1 and 2 are expressed by the words
        // themselves and the digit is left out. For 3 the text carries the digit and the plural
        // noun.
        if (n == 1)
            ar = QStringLiteral("الرمز السري غير صحيح. باقي محاولة واحدة.");
        else if (n == 2)
            ar = QStringLiteral("الرمز السري غير صحيح. باقي محاولتان.");
        else if (n == 3 || n == 4)
            ar = QStringLiteral("الرمز السري غير صحيح. باقي ") + ns + QStringLiteral(" محاولات.");
        else
            ar = QStringLiteral("الرمز السري غير صحيح. باقي ") + ns + QStringLiteral(" محاولة.");
        const QString en = n == 1 ? QStringLiteral("Wrong PIN. 1 attempt left.")
                                  : QStringLiteral("Wrong PIN. ") + ns + QStringLiteral(" attempts left.");
        return tx(ar, en, QStringLiteral("Yanlış PIN. ") + ns + QStringLiteral(" deneme hakkı kaldı."));
    }
    case S::lockedOut: {
        // The count is divided by 1000 with integer division, so 45900 is shown as 45 seconds.
        // Without a retry time the message says 60.
        const qint64 s = r.retryAfter ? r.retryAfter->count() / 1000 : 60;
        const QString ss = QString::number(s);
        return tx(QStringLiteral("محاولات خاطئة كثيرة. حاول مجدداً بعد ") + ss + QStringLiteral(" ثانية."),
                  QStringLiteral("Too many wrong attempts. Try again in ") + ss + QStringLiteral(" seconds."),
                  QStringLiteral("Çok fazla hatalı deneme. ") + ss + QStringLiteral(" saniye sonra tekrar deneyin."));
    }
    case S::noPin:
        return tx(u"لا يوجد رمز سري لهذا الموظف على الجهاز بعد. سجّل رمزاً أولاً (يحتاج إنترنت).",
                  u"No PIN is set for this employee on this device yet. Set one first (internet required).",
                  u"Bu çalışan için bu cihazda henüz PIN yok. Önce PIN belirleyin (internet gerekir).");
    case S::offline:
        return tx(u"لا يوجد اتصال بالإنترنت. دخول المدير وموافقة المدير وتسجيل الرمز السري تحتاج إنترنت.",
                  u"No internet connection. Manager sign-in, manager approval and PIN setup need the internet.",
                  u"İnternet bağlantısı yok. Yönetici girişi, yönetici onayı ve PIN belirleme internet gerektirir.");
    case S::notAManager:
        return tx(u"هذا الموظف ليس مديراً لهذه الصيدلية.", u"This employee is not a manager of this pharmacy.",
                  u"Bu çalışan bu eczanenin yöneticisi değil.");
    case S::invalidCredentials:
        return tx(u"كلمة المرور غير صحيحة.", u"Wrong password.", u"Şifre yanlış.");
    case S::notAnEmployee:
        return tx(u"هذا الحساب ليس موظفاً في هذه الصيدلية.", u"This account is not an employee of this pharmacy.",
                  u"Bu hesap bu eczanenin çalışanı değil.");
    case S::invalidPin:
        return tx(u"الرمز السري 4 أرقام.", u"The PIN is 4 digits.", u"PIN 4 haneli olmalıdır.");
    case S::notATerminal:
        return tx(u"لم يعد هذا الحساب في وضع الجهاز المشترك. تواصل مع الدعم.",
                  u"This account is no longer in shared device mode. Contact support.",
                  u"Bu hesap artık ortak cihaz modunda değil. Destekle iletişime geçin.");
    // Leaves the switch for the general message below, which also serves a value that matches no
    // case.
    case S::failed:
        break;
    }
    return tx(u"حدث خطأ. حاول مرة أخرى.", u"Something went wrong. Try again.", u"Bir hata oluştu. Tekrar deneyin.");
}

namespace {
QString loadingName() { return tx(u"جارٍ تحميل الاسم…", u"Loading name…", u"Ad yükleniyor…"); }
QString managerNeedsInternet()
{
    return tx(u"دخول المدير يحتاج اتصالاً بالإنترنت.", u"Manager sign-in needs an internet connection.",
              u"Yönetici girişi internet bağlantısı gerektirir.");
}
QString changePinText() { return tx(u"تغيير الرمز", u"Change PIN", u"PIN'i değiştir"); }
QString setPinText() { return tx(u"سجّل رمزك", u"Set your PIN", u"PIN'inizi belirleyin"); }

// The label starts hidden; TerminalPicker::refresh() shows it once error_ holds a text.
QLabel *errorLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 13pt;"));
    l->hide();
    return l;
}

QPushButton *backButton(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(QStringLiteral("←"), parent);
    b->setObjectName(name);
    b->setFlat(true);
    return b;
}
} // namespace

TerminalPinPad::TerminalPinPad(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("terminal-pin"));
    // The pad has to be able to hold keyboard focus, because keyPressEvent() is how typed digits
    // arrive.
    setFocusPolicy(Qt::StrongFocus);
    // Fixed left to right so that the key grid keeps 1 2 3 in this order when the application runs
    // in a right-to-left language.
    setLayoutDirection(Qt::LeftToRight);
}

// Translates physical keys into the same actions as the on-screen buttons. The pad keeps no digits
// itself; it emits signals and the picker owns the PIN.
void TerminalPinPad::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Backspace) {
        emit backspace();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit submit();
        return;
    }
    if (key == Qt::Key_Escape) {
        emit escape();
        return;
    }
    // Only a single character that is an ASCII digit after conversion is passed on, so receivers
    // of digit() can count on '0' to '9'. Pasted or composed text of two or more characters is not
    // taken as a digit.
    const QString text = ArabicDigitsInputFormatter::convert(event->text());
    if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'9') {
        emit digit(text[0]);
        return;
    }
    // Fallback for keypad events whose text did not give a digit. The offset from Key_0 supplies
    // the character: Key_7 is 7 above Key_0 and becomes '7'.
    if ((event->modifiers() & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9) {
        emit digit(QChar(u'0' + (key - Qt::Key_0)));
        return;
    }
    // Key events arrive already accepted, so unhandled keys must be ignored explicitly to travel
    // on to the parent widget.
    event->ignore();
}

TerminalPicker::TerminalPicker(TerminalOperatorService &service, bool overrideMode, QWidget *parent)
    : QWidget(parent), service_(service), override_(overrideMode)
{
    setObjectName(overrideMode ? QStringLiteral("terminal-picker-override") : QStringLiteral("terminal-picker-lock"));
    setMaximumWidth(440);
    auto *layout = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    // The order of the three pages must match the values of Step, since refresh() uses int(step_)
    // as the page index.
    pages_->addWidget(buildList());
    pages_->addWidget(buildPin());
    pages_->addWidget(buildEnroll());
    layout->addWidget(pages_);

    TerminalCandidatesWatch *watch = service_.watchCandidates(this);
    connect(watch, &TerminalCandidatesWatch::candidates, this, [this](const QList<TerminalCandidate> &list) {
        setCandidates(list);
    });
    // An error replaces the loading row with the empty message only if no list has arrived yet. A
    // list that is already shown stays.
    connect(watch, &TerminalCandidatesWatch::error, this, [this](const QString &) {
        if (!candidates_)
            setCandidates({});
    });
    refresh();
}

void TerminalPicker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

QWidget *TerminalPicker::buildList()
{
    auto *page = new QWidget(this);
    auto *col = new QVBoxLayout(page);
    auto *header = new QHBoxLayout;
    listBack_ = backButton(page, QStringLiteral("terminal-override-back"));
    // Withdrawing the request is enough to leave: the overlay watches this flag and removes the
    // picker. refresh() shows the button only in override mode, as a locked terminal has nothing
    // to go back to.
    connect(listBack_, &QPushButton::clicked, this, [] { terminalOverridePickerRequested().set(false); });
    auto *titles = new QVBoxLayout;
    listTitle_ = new QLabel(page);
    listTitle_->setObjectName(QStringLiteral("terminal-picker-title"));
    listSubtitle_ = new QLabel(page);
    titles->addWidget(listTitle_);
    titles->addWidget(listSubtitle_);
    reloadButton_ = new QPushButton(QStringLiteral("⟳"), page);
    reloadButton_->setObjectName(QStringLiteral("terminal-picker-reload"));
    connect(reloadButton_, &QPushButton::clicked, this, &TerminalPicker::reload);
    header->addWidget(listBack_);
    header->addLayout(titles, 1);
    header->addWidget(reloadButton_);
    col->addLayout(header);
    notice_label_ = new QLabel(page);
    notice_label_->setObjectName(QStringLiteral("terminal-notice"));
    notice_label_->setStyleSheet(QStringLiteral("color: #2E7D32;"));
    notice_label_->hide();
    col->addWidget(notice_label_);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(380);
    scroll->setFrameShape(QFrame::NoFrame);
    // This container stays for the life of the page; rebuildRows() empties and refills its layout.
    rows_ = new QWidget(scroll);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(rows_);
    col->addWidget(scroll);
    listError_ = errorLabel(page, QStringLiteral("terminal-list-error"));
    col->addWidget(listError_);
    return page;
}

QWidget *TerminalPicker::buildPin()
{
    auto *page = new QWidget(this);
    auto *col = new QVBoxLayout(page);
    auto *header = new QHBoxLayout;
    auto *back = backButton(page, QStringLiteral("terminal-pin-back"));
    connect(back, &QPushButton::clicked, this, &TerminalPicker::backToList);
    auto *titles = new QVBoxLayout;
    pinName_ = new QLabel(page);
    pinName_->setObjectName(QStringLiteral("terminal-pin-name"));
    pinSubtitle_ = new QLabel(page);
    pinSubtitle_->setObjectName(QStringLiteral("terminal-pin-subtitle"));
    pinSubtitle_->setWordWrap(true);
    titles->addWidget(pinName_);
    titles->addWidget(pinSubtitle_);
    header->addWidget(back);
    header->addLayout(titles, 1);
    col->addLayout(header);
    dots_ = new QLabel(page);
    dots_->setObjectName(QStringLiteral("terminal-pin-dots"));
    dots_->setAlignment(Qt::AlignCenter);
    col->addWidget(dots_);
    pinError_ = errorLabel(page, QStringLiteral("terminal-pin-error"));
    col->addWidget(pinError_);
    pad_ = new TerminalPinPad(page);
    auto *grid = new QGridLayout(pad_);
    const QStringList labels{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                             QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                             QStringLiteral("9"), QStringLiteral("⌫"), QStringLiteral("0"), QStringLiteral("✓")};
    // Twelve keys fill four rows of three, placed by i / 3 and i % 3. Index 9 is the delete key,
    // 11 the confirm key, and index 10, the "0", lands in row 3, column 1. Reordering the labels
    // means changing the two index checks as well.
    for (int i = 0; i < labels.size(); ++i) {
        auto *key = new QPushButton(labels[i], pad_);
        // Clicking a key must not take focus from the pad, otherwise the physical keyboard would
        // stop working after the first click.
        key->setFocusPolicy(Qt::NoFocus);
        key->setMinimumHeight(48);
        if (i == 9) {
            key->setObjectName(QStringLiteral("terminal-key-back"));
            connect(key, &QPushButton::clicked, this, &TerminalPicker::deleteDigit);
        } else if (i == 11) {
            key->setObjectName(QStringLiteral("terminal-key-ok"));
            okKey_ = key;
            connect(key, &QPushButton::clicked, this, &TerminalPicker::submitPin);
        } else {
            key->setObjectName(QStringLiteral("terminal-key-") + labels[i]);
            const QChar d = labels[i][0];
            connect(key, &QPushButton::clicked, this, [this, d] { typeDigit(d); });
        }
        // The confirm key is in this list too, so refresh() first sets all keys from busy_ and
        // afterwards applies the stricter rule to okKey_.
        keys_.append(key);
        grid->addWidget(key, i / 3, i % 3);
    }
    // Keyboard signals go to the same slots as the buttons, so the busy and length checks in those
    // slots cover both ways of input.
    connect(pad_, &TerminalPinPad::digit, this, &TerminalPicker::typeDigit);
    connect(pad_, &TerminalPinPad::backspace, this, &TerminalPicker::deleteDigit);
    connect(pad_, &TerminalPinPad::submit, this, &TerminalPicker::submitPin);
    connect(pad_, &TerminalPinPad::escape, this, &TerminalPicker::backToList);
    col->addWidget(pad_);
    return page;
}

QWidget *TerminalPicker::buildEnroll()
{
    auto *page = new QWidget(this);
    auto *col = new QVBoxLayout(page);
    auto *header = new QHBoxLayout;
    auto *back = backButton(page, QStringLiteral("terminal-enroll-back"));
    connect(back, &QPushButton::clicked, this, &TerminalPicker::backToList);
    auto *titles = new QVBoxLayout;
    enrollName_ = new QLabel(page);
    enrollName_->setObjectName(QStringLiteral("terminal-enroll-name"));
    enrollSubtitle_ = new QLabel(page);
    enrollSubtitle_->setObjectName(QStringLiteral("terminal-enroll-subtitle"));
    titles->addWidget(enrollName_);
    titles->addWidget(enrollSubtitle_);
    header->addWidget(back);
    header->addLayout(titles, 1);
    col->addLayout(header);
    enrollExplain_ = new QLabel(page);
    enrollExplain_->setWordWrap(true);
    col->addWidget(enrollExplain_);

    LabeledTextField::Args pw;
    pw.label = tx(u"كلمة مرور حسابك", u"Your account password", u"Hesap şifreniz");
    pw.hint = QStringLiteral("••••••••");
    pw.isPassword = true;
    pw.obscureText = true;
    pw.suffixIcon = QStringLiteral("eye_off");
    pw.textInputAction = FormFocusAction::next;
    // The callback reads password_ when the icon is tapped, by which time the field created just
    // below has been assigned.
    pw.onSuffixIconTap = [this] {
        showPassword_ = !showPassword_;
        password_->field()->setObscureText(!showPassword_);
    };
    password_ = new LabeledTextField(pw, page);
    password_->setObjectName(QStringLiteral("terminal-enroll-password"));
    LabeledTextField::Args pinArgs;
    pinArgs.label = tx(u"الرمز السري (PIN)", u"PIN", u"PIN");
    pinArgs.hint = QStringLiteral("••••");
    pinArgs.obscureText = true;
    pinArgs.keyboardType = TextKeyboard::number;
    pinArgs.textInputAction = FormFocusAction::next;
    newPin_ = new LabeledTextField(pinArgs, page);
    newPin_->setObjectName(QStringLiteral("terminal-enroll-pin"));
    newPin_->field()->setMaxLength(4);
    // Copied from the PIN field so that hint, masking and keyboard type stay equal; only the label
    // and the behaviour of the Enter action differ. Finishing this last field submits the form.
    LabeledTextField::Args confirmArgs = pinArgs;
    confirmArgs.label = tx(u"تأكيد الرمز السري", u"Confirm PIN", u"PIN'i doğrulayın");
    confirmArgs.textInputAction = FormFocusAction::done;
    confirmArgs.onFieldSubmitted = [this](const QString &) { submitEnroll(); };
    confirm_ = new LabeledTextField(confirmArgs, page);
    confirm_->setObjectName(QStringLiteral("terminal-enroll-confirm"));
    confirm_->field()->setMaxLength(4);
    col->addWidget(password_);
    col->addWidget(newPin_);
    col->addWidget(confirm_);
    enrollError_ = errorLabel(page, QStringLiteral("terminal-enroll-error"));
    col->addWidget(enrollError_);
    enrollSubmit_ = new QPushButton(page);
    enrollSubmit_->setObjectName(QStringLiteral("terminal-enroll-submit"));
    enrollSubmit_->setMinimumHeight(48);
    connect(enrollSubmit_, &QPushButton::clicked, this, &TerminalPicker::submitEnroll);
    col->addWidget(enrollSubmit_);
    return page;
}

// Takes the list by value because override mode filters it in place, leaving managers only. From
// here on candidates_ has a value, so an empty list means "nobody" and no longer "still loading".
void TerminalPicker::setCandidates(QList<TerminalCandidate> list)
{
    if (override_)
        list.erase(std::remove_if(list.begin(), list.end(), [](const TerminalCandidate &c) { return !c.isManager(); }),
                   list.end());
    candidates_ = std::move(list);
    rebuildRows();
}

// Draws one of three states: no list yet, an empty list, or one row per candidate. It starts from
// an empty layout each time, so it can be called again after any change of the list.
void TerminalPicker::rebuildRows()
{
    // takeAt() hands over ownership of the layout item but not of its widget, so both are released
    // separately. The trailing stretch is an item without a widget, hence the null check. Widgets
    // go through deleteLater() so that one whose signal is still being handled is not destroyed
    // under it.
    while (QLayoutItem *item = rowsLayout_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!candidates_) {
        auto *loading = new QLabel(QStringLiteral("…"), rows_);
        loading->setObjectName(QStringLiteral("terminal-candidates-loading"));
        rowsLayout_->addWidget(loading);
        return;
    }
    if (candidates_->isEmpty()) {
        auto *empty = new QLabel(tx(u"لا يوجد موظفون يمكنهم الدخول على هذا الجهاز بعد.",
                                    u"No employees can sign in on this device yet.",
                                    u"Bu cihazda henüz giriş yapabilecek çalışan yok."),
                                 rows_);
        empty->setObjectName(QStringLiteral("terminal-candidates-empty"));
        empty->setWordWrap(true);
        rowsLayout_->addWidget(empty);
        return;
    }
    for (const TerminalCandidate &c : *candidates_) {
        auto *row = new QWidget(rows_);
        auto *line = new QHBoxLayout(row);
        auto *open = new QPushButton(row);
        open->setObjectName(QStringLiteral("terminal-candidate-") + c.employeeId);
        open->setFlat(true);
        QString subtitle;
        if (c.isManager())
            subtitle = tx(u"المدير", u"Manager", u"Yönetici") + QStringLiteral(" · ") + managerNeedsInternet();
        else if (!c.hasPin)
            subtitle = setPinText();
        const QString icon = c.isManager() ? QStringLiteral("🛡 ") : QStringLiteral("👤 ");
        open->setText(icon + c.name.value_or(loadingName()) + (subtitle.isEmpty() ? QString() : QStringLiteral("\n") + subtitle));
        line->addWidget(open, 1);
        // An employee without a PIN cannot use the PIN page, so the whole row leads to enrollment.
        // All others, managers included, open the PIN page and get an extra button for changing
        // the PIN.
        if (!c.isManager() && !c.hasPin) {
            auto *lockIcon = new QLabel(QStringLiteral("🔒"), row);
            line->addWidget(lockIcon);
            // The candidate is captured by value: candidates_ can be replaced while this row still
            // exists, and a reference into it would dangle.
            connect(open, &QPushButton::clicked, this, [this, c] { startEnroll(c, false); });
        } else {
            auto *edit = new QPushButton(QStringLiteral("✎"), row);
            edit->setObjectName(QStringLiteral("terminal-change-pin-") + c.employeeId);
            edit->setToolTip(changePinText());
            connect(edit, &QPushButton::clicked, this, [this, c] { startEnroll(c, true); });
            line->addWidget(edit);
            connect(open, &QPushButton::clicked, this, [this, c] { chooseCandidate(c); });
        }
        rowsLayout_->addWidget(row);
    }
    rowsLayout_->addStretch();
}

// Writes the complete state into the widgets and changes no state itself, so handlers can call it
// as often as they like. Anything that changes step_, selected_, pin_, error_, notice_, busy_ or
// reloading_ needs a call to it before the user sees the effect.
void TerminalPicker::refresh()
{
    pages_->setCurrentIndex(int(step_));
    listBack_->setVisible(override_);
    listTitle_->setText(override_ ? tx(u"اختر المدير الموافق", u"Choose the approving manager", u"Onaylayan yöneticiyi seçin")
                                  : tx(u"اختر الموظف الذي يعمل الآن", u"Who is working now?", u"Şu an kim çalışıyor?"));
    listSubtitle_->setText(tx(u"وضع الجهاز المشترك", u"Shared device mode", u"Ortak cihaz modu"));
    reloadButton_->setToolTip(tx(u"تحديث", u"Refresh", u"Yenile"));
    reloadButton_->setEnabled(!reloading_);
    reloadButton_->setText(reloading_ ? QStringLiteral("…") : QStringLiteral("⟳"));
    notice_label_->setVisible(notice_.has_value());
    notice_label_->setText(notice_ ? QStringLiteral("✓ ") + *notice_ : QString());
    // One error_ feeds the labels of all three pages, so the message follows the user when the
    // step changes, unless the handler clears it.
    for (QLabel *l : {listError_, pinError_, enrollError_}) {
        l->setVisible(error_.has_value());
        l->setText(error_.value_or(QString()));
    }
    const QString name = selected_ ? selected_->name.value_or(loadingName()) : QString();
    pinName_->setText(name);
    QString sub = tx(u"أدخل الرمز السري (PIN)", u"Enter your PIN", u"PIN kodunuzu girin");
    if (selected_ && selected_->isManager())
        sub += QStringLiteral(" · ") + managerNeedsInternet();
    pinSubtitle_->setText(sub);
    // Draws filled circles for typed digits and empty ones for the rest: one digit gives ●○○○. It
    // relies on pin_ never holding more than four characters, which typeDigit() ensures.
    dots_->setText(QString(pin_.size(), QChar(0x25CF)) + QString(4 - pin_.size(), QChar(0x25CB)));
    for (QPushButton *k : keys_)
        k->setEnabled(!busy_);
    okKey_->setEnabled(!busy_ && pin_.size() == 4);
    okKey_->setText(busy_ ? QStringLiteral("…") : QStringLiteral("✓"));
    enrollName_->setText(selected_ ? name : QString());
    enrollSubtitle_->setText(changingPin_ ? changePinText() : setPinText());
    enrollExplain_->setText(tx(u"أدخل كلمة مرور حسابك مرة واحدة (يحتاج إنترنت)، ثم اختر رمزاً سرياً من 4 أرقام.",
                               u"Enter your account password once (internet required), then choose a 4-digit PIN.",
                               u"Hesap şifrenizi bir kez girin (internet gerekir), ardından 4 haneli bir PIN seçin."));
    enrollSubmit_->setText(busy_ ? QStringLiteral("…") : (changingPin_ ? changePinText() : tx(u"دخول", u"Sign in", u"Giriş")));
    enrollSubmit_->setEnabled(!busy_);
    // Adds the loading row on the first call only. Once a list exists, the rows are rebuilt
    // through setCandidates().
    if (!candidates_ && rowsLayout_->count() == 0)
        rebuildRows();
}

void TerminalPicker::chooseCandidate(const TerminalCandidate &candidate)
{
    changingPin_ = false;
    notice_.reset();
    selected_ = candidate;
    pin_.clear();
    error_.reset();
    step_ = Step::pin;
    refresh();
    // Focus is requested on the next pass of the event loop, after the click and the page switch
    // are done. Without it, typed digits would not reach the pad until the user clicked it.
    QTimer::singleShot(0, this, [pad = QPointer<TerminalPinPad>(pad_)] {
        if (pad)
            pad->setFocus(Qt::OtherFocusReason);
    });
}

// The changing flag decides later whether submitEnroll() calls changePin() or enrollAndSignIn(),
// and which button text is shown. The fields are cleared so that nothing typed for one employee is
// left for the next. It also clears error_, so a caller that wants a message on this page must set
// it afterwards.
void TerminalPicker::startEnroll(const TerminalCandidate &candidate, bool changing)
{
    changingPin_ = changing;
    notice_.reset();
    selected_ = candidate;
    pin_.clear();
    error_.reset();
    password_->field()->clear();
    newPin_->field()->clear();
    confirm_->field()->clear();
    step_ = Step::enroll;
    refresh();
}

// Drops the selection, the digits and the error but leaves notice_ alone, so a confirmation can be
// shown on the list.
void TerminalPicker::backToList()
{
    step_ = Step::list;
    selected_.reset();
    pin_.clear();
    error_.reset();
    refresh();
}

void TerminalPicker::typeDigit(QChar d)
{
    // Input is ignored during a running check and once four digits are present.
    if (busy_ || pin_.size() >= 4)
        return;
    pin_.append(d);
    error_.reset();
    refresh();
    // The fourth digit submits by itself: with "123" entered, typing 4 makes the size 4 and starts
    // the check without the confirm key.
    if (pin_.size() == 4)
        submitPin();
}

void TerminalPicker::deleteDigit()
{
    if (busy_ || pin_.isEmpty())
        return;
    pin_.chop(1);
    refresh();
}

// Only sets or clears error_; the caller has to follow with refresh().
void TerminalPicker::showResult(const TerminalSignInResult &result)
{
    const QString message = terminalSignInMessage(result);
    error_ = message.isEmpty() ? std::nullopt : std::optional<QString>(message);
}

void TerminalPicker::submitPin()
{
    if (!selected_ || busy_ || pin_.size() != 4)
        return;
    // Set before the coroutine starts, so pressing Enter right after the fourth digit does not
    // send the PIN a second time.
    busy_ = true;
    error_.reset();
    refresh();
    // Candidate and PIN are copied because backToList() can reset both while the service is still
    // working.
    const TerminalCandidate candidate = *selected_;
    const QString pin = pin_;
    QPointer<TerminalPicker> self(this);
    // The lambda captures nothing and receives everything as parameters. Parameters are copied
    // into the coroutine frame, while captures live in the lambda object, which is gone when
    // submitPin() returns and the coroutine may still be suspended.
    auto run = [](QPointer<TerminalPicker> self, TerminalOperatorService *service, bool override,
                  TerminalCandidate candidate, QString pin) -> QCoro::Task<void> {
        const TerminalSignInResult result = override ? co_await service->beginManagerOverride(candidate, pin)
                                                     : co_await service->signInWithPin(candidate, pin);
        // The overlay may have deleted the picker during the wait; from here on members may be
        // touched only through a non-null self.
        if (!self)
            co_return;
        if (result.status == TerminalSignInStatus::ok) {
            // Closes an override picker. In lock mode it matters as well: a request left set would
            // make overrideRequested() true as soon as an operator is active. busy_ stays set on
            // this path, so the picker takes no further PIN input.
            terminalOverridePickerRequested().set(false);
            co_return;
        }
        self->busy_ = false;
        self->pin_.clear();
        // The switch to enrollment must come before showResult(), because startEnroll() clears
        // error_ and would wipe the explanation.
        if (result.status == TerminalSignInStatus::noPin)
            self->startEnroll(candidate, false);
        self->showResult(result);
        self->refresh();
    };
    startDetached(run(self, &service_, override_, candidate, pin), this);
}

void TerminalPicker::submitEnroll()
{
    if (!selected_ || busy_)
        return;
    const QString pin = newPin_->field()->text();
    const QString confirm = confirm_->field()->text();
    // Format is checked before equality, so "12" entered twice reports the four-digit rule, while
    // "1234" and "1243" go on to the mismatch message. Neither case reaches the service.
    if (!isValidTerminalPin(pin) || !isValidTerminalPin(confirm)) {
        error_ = tx(u"الرمز السري 4 أرقام.", u"The PIN is 4 digits.", u"PIN 4 haneli olmalıdır.");
        refresh();
        return;
    }
    if (pin != confirm) {
        error_ = tx(u"الرمزان غير متطابقين.", u"The two PINs do not match.", u"İki PIN eşleşmiyor.");
        refresh();
        return;
    }
    busy_ = true;
    error_.reset();
    refresh();
    auto run = [](QPointer<TerminalPicker> self, TerminalOperatorService *service, bool override, bool changing,
                  TerminalCandidate candidate, QString password, QString pin) -> QCoro::Task<void> {
        const TerminalSignInResult result = changing ? co_await service->changePin(candidate, password, pin)
                                                     : co_await service->enrollAndSignIn(override, candidate, password, pin);
        if (!self)
            co_return;
        // After a PIN change the user returns to the list with a notice and still has to sign in.
        // Enrollment, in contrast, signs in directly and ends like submitPin().
        if (changing && result.status == TerminalSignInStatus::ok) {
            self->backToList();
            self->busy_ = false;
            self->notice_ = tx(u"تم تغيير الرمز.", u"PIN changed.", u"PIN değiştirildi.");
            self->refresh();
            co_return;
        }
        if (!changing && result.status == TerminalSignInStatus::ok) {
            terminalOverridePickerRequested().set(false);
            co_return;
        }
        self->busy_ = false;
        self->showResult(result);
        self->refresh();
    };
    // The arguments are evaluated at the call, so the coroutine works with the selection, mode and
    // texts of this moment even if the form changes later.
    startDetached(run(QPointer<TerminalPicker>(this), &service_, override_, changingPin_, *selected_,
                      password_->field()->text(), pin),
                  this);
}

// Asks the service to sync and then reads the candidates again. A second click during this time is
// ignored through reloading_.
void TerminalPicker::reload()
{
    if (reloading_)
        return;
    reloading_ = true;
    error_.reset();
    refresh();
    auto run = [](QPointer<TerminalPicker> self, TerminalOperatorService *service) -> QCoro::Task<void> {
        // A failed sync is swallowed on purpose of the next step: the candidates are still read,
        // so the user gets whatever list the service can supply.
        try {
            co_await service->nudgeSync();
        } catch (...) {
        }
        if (!self)
            co_return;
        // The optional separates a failed read from a valid empty list. After a failure the old
        // rows stay, and only a picker that never had a list shows the empty message.
        std::optional<QList<TerminalCandidate>> list;
        try {
            list = co_await service->candidates();
        } catch (...) {
        }
        if (!self)
            co_return;
        if (list)
            self->setCandidates(*list);
        else if (!self->candidates_)
            self->setCandidates({});
        self->reloading_ = false;
        self->refresh();
    };
    startDetached(run(QPointer<TerminalPicker>(this), &service_), this);
}

bool TerminalLockOverlay::locked()
{
    return TerminalOperatorService::instance().terminalMode.get() && !TerminalOperatorState::active().get();
}

// Requires an active operator, whereas locked() requires that there is none, so the two can never
// be true together. refresh() can therefore use this value alone as the picker's mode.
bool TerminalLockOverlay::overrideRequested()
{
    return TerminalOperatorService::instance().terminalMode.get() && TerminalOperatorState::active().get() &&
           terminalOverridePickerRequested().get();
}

TerminalLockOverlay::TerminalLockOverlay(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TerminalLockOverlay"));
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true); // opaque: nothing of the pages shows through
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    holder_ = new QWidget(scroll);
    auto *centre = new QHBoxLayout(holder_);
    centre->setAlignment(Qt::AlignCenter);
    scroll->setWidget(holder_);
    outer->addWidget(scroll);
    TerminalOperatorService &service = TerminalOperatorService::instance();
    service.attach();
    // These are the three values that locked() and overrideRequested() read, so each change leads
    // to a new decision. The call at the end sets the state for values that were already there.
    connect(&service.terminalMode, &ObservableBase::changed, this, &TerminalLockOverlay::refresh);
    connect(&TerminalOperatorState::active(), &ObservableBase::changed, this, &TerminalLockOverlay::refresh);
    connect(&terminalOverridePickerRequested(), &ObservableBase::changed, this, &TerminalLockOverlay::refresh);
    refresh();
}

void TerminalLockOverlay::refresh()
{
    const bool isLocked = locked();
    const bool isOverride = overrideRequested();
    if (!isLocked && !isOverride) {
        hide();
        if (picker_) {
            // This can be reached from the picker's own code, for example its back button, so it
            // is hidden and detached at once but destroyed later from the event loop. Dropping it
            // also means that the next opening starts on the list with no digits left.
            picker_->hide();
            picker_->setParent(nullptr);
            picker_->deleteLater();
        }
        picker_.clear();
        pickerMode_.reset();
        return;
    }
    // A picker in the right mode is kept, so an unrelated change does not throw away the current
    // page or typed digits. Changing between lock and override needs a new one, since the mode is
    // fixed in its constructor.
    if (!picker_ || pickerMode_ != isOverride) {
        if (picker_) {
            picker_->hide();
            picker_->setParent(nullptr);
            picker_->deleteLater();
        }
        picker_ = new TerminalPicker(TerminalOperatorService::instance(), isOverride, holder_);
        holder_->layout()->addWidget(picker_);
        pickerMode_ = isOverride;
    }
    show();
    // Brings the overlay above its sibling widgets, which may have been raised or added since.
    raise();
}

TerminalContentGate::TerminalContentGate(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TerminalContentGate"));
    // Starts with the operator already active, so building the gate does not emit
    // operatorChanged() for them.
    remembered_ = TerminalOperatorState::active().get();
    connect(&TerminalOperatorService::instance().terminalMode, &ObservableBase::changed, this, &TerminalContentGate::refresh);
    connect(&TerminalOperatorState::active(), &ObservableBase::changed, this, &TerminalContentGate::refresh);
    connect(&terminalOverridePickerRequested(), &ObservableBase::changed, this, &TerminalContentGate::refresh);
    refresh();
}

bool TerminalContentGate::covered() const { return TerminalLockOverlay::locked() || TerminalLockOverlay::overrideRequested(); }

void TerminalContentGate::refresh()
{
    const bool isCovered = covered();
    // Covered pages take no keys (a scanner's keystrokes cannot reach them) and no focus.
    if (isCovered && isAncestorOf(QApplication::focusWidget()))
        QApplication::focusWidget()->clearFocus();
    setEnabled(!isCovered);
    const std::optional<TerminalOperator> now = TerminalOperatorState::active().get();
    // Signing out leaves remembered_ untouched, so the signal reports a different person and not
    // just a new sign-in: A, nobody, A emits nothing, while A, nobody, B emits once. The value is
    // stored before the signal, so a handler that causes another refresh() does not trigger it
    // again.
    if (now && now != remembered_) {
        remembered_ = now;
        emit operatorChanged();
    }
}
