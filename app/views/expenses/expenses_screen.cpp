/*
 * Draws the controller's expenses either as a scrolling list of cards or as one state view
 * (loading, error or empty), two pages of the same stack. Data flows one way: user actions call
 * the controller, its observables report a change, and _render reads the controller again and
 * picks the page. Typing reaches the controller through a debouncer, and scrolling near the end
 * asks it for more. _buildFrame makes the widgets that the other methods use through member
 * pointers, so it must run before _render, both at construction and after a language change.
 * Dialogs and deletion run as coroutines that check that the screen still exists after waiting.
 */
#include "views/expenses/expenses_screen.h"

#include "controllers/money/expenses_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/debouncer.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/search_with_scanner.h"
#include "views/expenses/add_expense_screen.h"
#include "views/expenses/expense_details_bottom_sheet.h"
#include "views/expenses/expense_widgets.h"
#include "views/shell/desktop_layout.h"
#include "views/sync/first_sync_gate.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// _render doubles these values and adds 1 during a search to get the key kept in stateKind_, so
// the numbers matter: loading gives 0 or 1, error 2 or 3, empty 6 or 7.
enum StateKind { kLoading = 0, kError = 1, kList = 2, kEmpty = 3 };

bool desktopWidth(const QWidget *w)
{
    // A value set by a test wins over the measured width, so both layouts can be built whatever
    // the size of the window.
    if (DesktopPageScaffold::desktopForTests())
        return *DesktopPageScaffold::desktopForTests();
    return Responsive::isDesktop(w);
}
} // namespace

int &ExpensesScreen::searchDelayMs()
{
    // Returned by reference so that a caller can assign to it. The constructor reads it when it
    // makes the debouncer, so a new value has to be set before the screen is built.
    static int delay = 300;
    return delay;
}

ExpensesScreen::ExpensesScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ExpensesScreen"));
    controller_ = ExpenseViews::controller();
    debouncer_ = new Debouncer(searchDelayMs(), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _buildFrame();
    // Without a controller nothing is connected or started, and _render below shows the error
    // view. The connections come before the watching starts, so a change made while it starts is
    // not missed.
    if (controller_) {
        for (ObservableBase *o : std::initializer_list<ObservableBase *>{&controller_->expenses, &controller_->isLoading,
                                                                          &controller_->isLoadingMore, &controller_->errorMessage})
            connect(o, &ObservableBase::changed, this, [this] { _scheduleRender(); });
        // Every opening starts the watching over.
        startDetached(controller_->startWatchingExpenses(), this);
    }
    // Draws the first view at once instead of waiting for an observable to change.
    _render();
}

ExpensesScreen::~ExpensesScreen()
{
    // Runs in the destructor's body, while search_ and controller_, which the delayed search uses,
    // are still there.
    debouncer_->dispose();
}

// Needs the outer layout made by the constructor, and that layout must be empty: a rebuild clears
// it first. Each widget pointer that _render uses without a check (stack_, search_, the two pages,
// footer_) is set here.
void ExpensesScreen::_buildFrame()
{
    // Decided once per build. It sets the side margins (32 or 16) and the place of the add button:
    // among the header's actions on a desktop, floating otherwise.
    const bool desktop = desktopWidth(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const int margin = desktop ? 32 : 16;
    column->setContentsMargins(margin, 8, margin, 0);
    SearchWithScanner::Args searchArgs;
    searchArgs.hint = tx(u"البحث في المصروفات", u"Search expenses", u"Giderlerde ara");
    searchArgs.showScanner = false;
    auto *searchBar = new SearchWithScanner(searchArgs, body);
    search_ = searchBar->field();
    search_->setObjectName(QStringLiteral("expensesSearch"));
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &) {
        QPointer<ExpensesScreen> self(this);
        // The text is read when the delay has run out, not when the key was pressed, so the search
        // uses the latest input. Going through search_ also finds the new field if the frame was
        // rebuilt in the meantime.
        debouncer_->call([self] {
            if (self && self->controller_)
                self->controller_->searchExpenses(self->search_->text());
        });
    });
    column->addWidget(searchBar);

    auto *stackHost = new QWidget(body);
    stack_ = new QStackedLayout(stackHost);
    listPage_ = new QWidget;
    auto *listColumn = new QVBoxLayout(listPage_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(listPage_);
    scroll_->setObjectName(QStringLiteral("expensesScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget(scroll_);
    listLayout_ = new QVBoxLayout(content_);
    listLayout_->setSpacing(8);
    footer_ = new QLabel(content_);
    footer_->setObjectName(QStringLiteral("expensesFooter"));
    footer_->setAlignment(Qt::AlignCenter);
    // The footer and the stretch are the fixed tail of this layout; _renderList inserts the
    // figures and the cards in front of them.
    listLayout_->addWidget(footer_);
    listLayout_->addStretch(1);
    scroll_->setWidget(content_);
    listColumn->addWidget(scroll_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _onScroll(); });
    // The range also changes when cards are added or removed or the window is resized, without the
    // position moving, so the check for more pages is made then too.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _onScroll(); });
    statePage_ = new QWidget;
    statePageLayout_ = new QVBoxLayout(statePage_);
    stack_->addWidget(listPage_);
    stack_->addWidget(statePage_);
    column->addWidget(stackHost, 1);

    QList<QWidget *> actions;
    // The list is live; the refresh action only resets the paging.
    auto *refresh = new QPushButton(QStringLiteral("⟳"));
    refresh->setObjectName(QStringLiteral("expensesRefresh"));
    refresh->setFlat(true);
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (controller_)
            startDetached(controller_->refreshExpenses(), this);
    });
    actions << refresh;
    QWidget *floating = nullptr;
    if (desktop) {
        CustomButton::Args a;
        a.text = tx(u"اضافة مصروف جديد", u"Add New Expense", u"Yeni Gider Ekle");
        a.prefixIcon = QStringLiteral("add");
        a.onTap = [this] { startDetached(_openAddForm(), this); };
        auto *add = new CustomButton(a);
        add->setObjectName(QStringLiteral("expensesAddButton"));
        actions << add;
    } else {
        auto *fab = new QPushButton(QStringLiteral("+"));
        fab->setObjectName(QStringLiteral("expensesAddFab"));
        connect(fab, &QPushButton::clicked, this, [this] { startDetached(_openAddForm(), this); });
        floating = fab;
    }
    layout()->addWidget(new DesktopPageScaffold(tx(u"المصاريف", u"Expenses", u"Giderler"), body, actions, std::nullopt, floating));
}

void ExpensesScreen::changeEvent(QEvent *event)
{
    // A language change that arrives before the first frame exists is only passed on to the base
    // class.
    if (event->type() == QEvent::LanguageChange && search_) {
        // The frame and the cards are made again in the new language; the search keeps what was typed,
        // and its focus, without searching again.
        const QString typed = search_->text();
        const bool focused = search_->hasFocus();
        clearLayout(layout());
        // The cards, the figures and the state view belonged to the cleared frame, so their
        // pointers are dropped before _render could use them. A stateKind_ of -1 matches no key,
        // which forces a new state view.
        cards_.clear();
        stats_ = nullptr;
        state_ = nullptr;
        stateKind_ = -1;
        _buildFrame();
        {
            // _buildFrame has already connected textChanged, so an unblocked setText would start
            // the debouncer. The text has to be back before _render, which reads the field to tell
            // an empty search from an empty list.
            const QSignalBlocker quiet(search_);
            search_->setText(typed);
        }
        if (focused)
            search_->setFocus();
        _render();
    }
    QWidget::changeEvent(event);
}

void ExpensesScreen::_scheduleRender()
{
    // The four observables connected in the constructor all end here, and the callback of
    // renderLater_ is _render.
    renderLater_.schedule();
}

QWidget *ExpensesScreen::_buildErrorState()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("expensesErrorState"));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    auto *icon = new QLabel(QStringLiteral("⚠"), box);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *title = new QLabel(tx(u"خطأ في تحميل المصاريف", u"Error loading expenses", u"Giderleri yükleme hatası"), box);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // The message is copied into the label once, which is why _render builds this view again on
    // every pass in the error state. Without a controller the label stays blank and the retry
    // button does nothing.
    auto *message = new QLabel(controller_ ? controller_->errorMessage.get() : QString(), box);
    message->setObjectName(QStringLiteral("expensesErrorMessage"));
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    auto *retry = new QPushButton(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"), box);
    retry->setObjectName(QStringLiteral("expensesRetry"));
    connect(retry, &QPushButton::clicked, this, [this] {
        if (controller_)
            startDetached(controller_->startWatchingExpenses(), this);
    });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

void ExpensesScreen::_render()
{
    const QList<ExpenseModel> shown = controller_ ? controller_->expenses.get() : QList<ExpenseModel>();
    // Loading and error count only while there is nothing to show. With 50 expenses loaded, a
    // reload or a failure leaves the list in place; with none, the same failure shows the error
    // view.
    int kind = kEmpty;
    if (!controller_)
        kind = kError;
    else if (controller_->isLoading.get() && shown.isEmpty())
        kind = kLoading;
    else if (!controller_->errorMessage.get().isEmpty() && shown.isEmpty())
        kind = kError;
    else if (!shown.isEmpty())
        kind = kList;
    if (kind == kList) {
        stack_->setCurrentWidget(listPage_);
        _renderList();
        // This stores 2, the same number as the key of an error without a search. The two cannot
        // be confused, because the error state is rebuilt whatever the key.
        stateKind_ = kind;
        return;
    }
    const bool searching = !search_->text().isEmpty();
    // The key includes the search because the empty view depends on it: an empty list gives 3 * 2
    // = 6, and typing a search without matches gives 7, so the view is replaced. A second pass
    // with the same key keeps the widget.
    const int stateKey = kind * 2 + (searching ? 1 : 0);
    if (stateKey != stateKind_ || kind == kError) {
        // Deletion waits for the event loop, so a signal handler of a button inside the old view
        // can still finish.
        if (state_)
            state_->deleteLater();
        if (kind == kLoading) {
            state_ = new CustomLoadingWidget(40);
            state_->setObjectName(QStringLiteral("expensesLoading"));
            statePageLayout_->addWidget(state_, 1, Qt::AlignCenter);
        } else if (kind == kError) {
            state_ = _buildErrorState();
            statePageLayout_->addWidget(state_, 1);
        } else {
            state_ = new FirstSyncGate(new EmptyExpensesState(searching));
            state_->setObjectName(QStringLiteral("expensesEmptyGate"));
            statePageLayout_->addWidget(state_, 1);
        }
        stateKind_ = stateKey;
    }
    stack_->setCurrentWidget(statePage_);
}

void ExpensesScreen::_renderList()
{
    const QList<ExpenseModel> &shown = controller_->expenses.get();
    if (stats_)
        stats_->deleteLater();
    stats_ = new ExpenseStatsWidget(controller_->totalExpensesCount(), controller_->totalExpensesAmount(),
                                    controller_->totalOutstandingAmount(), content_);
    listLayout_->insertWidget(0, stats_);
    // Cards already shown in the same order stay; the rest are built.
    int keep = 0;
    // Counts the leading cards that match the new list by id and creation time. When a page is
    // added, 50 cards against 100 expenses give keep = 50, and only numbers 50 to 99 are built
    // below.
    while (keep < cards_.size() && keep < shown.size() && cards_.at(keep)->expense().id == shown.at(keep).id &&
           cards_.at(keep)->expense().createdAt == shown.at(keep).createdAt)
        ++keep;
    if (keep < cards_.size() && keep < shown.size())
        keep = 0; // a changed list: rebuilt from the top, an edited card included
    // A shorter list with the same beginning loses only its tail: 50 cards against 40 matching
    // expenses give keep = 40, and the last ten are deleted. With keep at 0 all the cards go.
    if (shown.size() < cards_.size() || keep == 0) {
        for (int i = keep; i < cards_.size(); ++i)
            cards_.at(i)->deleteLater();
        cards_ = cards_.mid(0, keep);
    }
    for (int i = static_cast<int>(cards_.size()); i < shown.size(); ++i) {
        const ExpenseModel expense = shown.at(i);
        auto *card = new ExpenseCard(expense, [this, expense] { _openDetails(expense); }, content_);
        listLayout_->insertWidget(1 + i, card);
        cards_ << card;
    }
    // Loading is tested first, so the dots win while a page is on its way. After that the closing
    // text appears only when every match is loaded: 50 of 120 leaves the footer blank, 120 of 120
    // fills it.
    if (controller_->isLoadingMore.get())
        footer_->setText(QStringLiteral("…"));
    else if (shown.size() < controller_->matchCount() || shown.isEmpty())
        footer_->setText(QString());
    else
        footer_->setText(tx(u"لا توجد نتائج إضافية", u"No more results", u"Başka sonuç yok"));
    footer_->setProperty("loading", controller_->isLoadingMore.get());
}

QString ExpensesScreen::footerText() const
{
    return footer_->text();
}

bool ExpensesScreen::showsEmptyState() const
{
    // state_ keeps pointing to the last state view while the list is shown, so the current page is
    // tested as well. The kind is told by the object name set in _render or _buildErrorState, and
    // renaming one there breaks these checks.
    return stack_->currentWidget() == statePage_ && state_ && state_->objectName() == QLatin1String("expensesEmptyGate");
}

bool ExpensesScreen::showsErrorState() const
{
    return stack_->currentWidget() == statePage_ && state_ && state_->objectName() == QLatin1String("expensesErrorState");
}

bool ExpensesScreen::showsLoading() const
{
    return stack_->currentWidget() == statePage_ && state_ && state_->objectName() == QLatin1String("expensesLoading");
}

bool ExpensesScreen::showsStats() const
{
    return stack_->currentWidget() == listPage_ && stats_;
}

void ExpensesScreen::_onScroll()
{
    // Called for every move and every range change of the bar, so it returns early whenever there
    // is nothing to do.
    if (!controller_)
        return;
    QScrollBar *bar = scroll_->verticalScrollBar();
    // A maximum of 0 means there is nothing to scroll. With a maximum of 1000, positions up to 799
    // are ignored and 800 passes.
    if (bar->maximum() <= 0 || bar->value() < 0.8 * bar->maximum())
        return;
    // Scrolling fires many times near the end, so nothing is requested while a page is loading or
    // once all matches are there.
    if (!controller_->isLoadingMore.get() && controller_->expenses.get().size() < controller_->matchCount())
        controller_->loadMoreExpenses();
}

QCoro::Task<void> ExpensesScreen::_openAddForm(std::optional<ExpenseModel> expense)
{
    // Without an expense the form adds a new one; with one, as _openDetails passes it, the form
    // edits it.
    auto *form = new AddExpenseScreen(std::move(expense), desktopWidth(this));
    co_await CustomAlertMixin::showAlert(this, form, 0.4);
}

void ExpensesScreen::_openDetails(const ExpenseModel &expense)
{
    // The callbacks can run after this method has returned, so they hold their own copy of the
    // expense and a guarded pointer to the screen.
    QPointer<ExpensesScreen> self(this);
    ExpenseDetailsBottomSheet::show(
        this, expense,
        [self, expense] {
            if (self)
                startDetached(self->_openAddForm(expense), self);
        },
        [self, expense] {
            if (self)
                startDetached(self->_confirmAndDeleteExpense(expense), self);
        });
}

// The expense is taken by value because the coroutine goes on after its caller has returned, when
// a reference might no longer be valid.
QCoro::Task<void> ExpensesScreen::_confirmAndDeleteExpense(ExpenseModel expense)
{
    // The id is optional, and without one there is nothing to hand to deactivateExpense, so not
    // even the dialog is shown.
    if (!expense.id || expense.id->isEmpty())
        co_return;
    QPointer<ExpensesScreen> self(this);
    const QString warning = tx(u"هذا الإجراء لا يمكن التراجع عنه.  سيتم حذف كافة بيانات اليوم نهائيًا من النظام",
                               u"This action cannot be undone. All data will be permanently deleted.",
                               u"Bu işlem geri alınamaz. Tüm veriler kalıcı olarak silinecek.");
    ConfirmDialogArgs args;
    args.message = expense.name.isEmpty() ? warning : expense.name + QStringLiteral("\n\n") + warning;
    args.confirmText = tx(u"حذف", u"Delete", u"Sil");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::danger, tx(u"حذف المصروف؟", u"Delete expense?", u"Gideri sil?"), args);
    // The screen may have been closed while the dialog was open. self is tested before
    // controller_, since controller_ is a member of the screen.
    if (!confirmed || !self || !controller_)
        co_return;
    QPointer<ExpensesController> controller = controller_;
    const bool ok = co_await controller->deactivateExpense(*expense.id);
    // Both are checked again after the second wait: the snack bar needs the screen, and the
    // failure text comes from the controller.
    if (!self || !controller)
        co_return;
    if (ok) {
        co_await AppSnackBar::success(tx(u"تم حذف المصروف بنجاح", u"Expense deleted successfully", u"Gider başarıyla silindi"), std::nullopt, this);
    } else {
        const QString message = controller->errorMessage.get();
        // An empty message from the controller is replaced by a general text, so the snack bar is
        // not blank.
        const QString shown = message.isEmpty() ? tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti") : message;
        co_await AppSnackBar::danger(shown, std::nullopt, this);
    }
}
