/*
 * Shows a closed box with the current choice and, on a tap, builds a search panel that belongs to
 * the window's overlay host and not to this widget. Typing narrows the rows locally at once and,
 * after a pause, asks the caller to search; the caller answers through setArgs, which schedules
 * one rebuild of the open list. The search text, the shown value and the panel pointers are shared
 * by these steps, and a non-null panel pointer is what "open" means. Closing clears the pointers
 * before any callback runs, so callbacks already see a closed drop-down.
 */
#include "views/categories/widgets/category_dropdown_manual.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"
#include "core/styles/theme_manager.h"
#include "core/utils/arabic_search.h"
#include "core/utils/observable.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/overlay_stack.h"
#include "views/sync/first_sync_gate.h"

#include <QEvent>
#include <QHideEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Resolved on each call, so a theme switch is picked up the next time the box or the panel is
// built.
QColor primaryColor() { return (isDarkMode() ? ThemeManager::getDarkThemeData() : ThemeManager::getThemeData()).primary; }

// A row: the dot and text, the hint and the check mark at its end, the selected background.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(std::function<QString(const QString &)> hintOf, std::function<bool(const QString &)> isSelected,
                QColor accent, QColor selected, QObject *parent)
        : QStyledItemDelegate(parent), hintOf_(std::move(hintOf)), isSelected_(std::move(isSelected)), accent_(accent),
          selected_(selected)
    {
    }
    // The fixed height of 40 is what allows the list view to be told that its items have uniform
    // sizes; change both together.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {100, 40}; }
    // Lays the row out with two cursors in left-to-right coordinates: start moves inward past the
    // dot, end moves inward past the check mark and the hint, and the text takes what is left. For
    // a 300 px row at x 0, start is 16 and end is 279. A dot moves start to 32, the check mark
    // moves end to 261, and a hint measured as 30 px moves end to 223, which leaves 191 px for the
    // text.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data().toString();
        const QString hint = hintOf_(text);
        const bool selected = isSelected_(text);
        const Qt::LayoutDirection dir = option.direction;
        QRect r = option.rect.adjusted(4, 2, -4, -2);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (selected)
            StyleHelper::selectedDecoration().withColor(selected_).paint(*p, r, dir);
        // Mirrors a rectangle inside the row for right-to-left layouts, so the cursor arithmetic
        // below needs no second version. Pieces drawn without it would stay on the wrong side in
        // Arabic.
        const auto logical = [&](QRect rect) { return QStyle::visualRect(dir, r, rect); };
        int start = r.left() + 12;
        int end = r.right() - 16;
        if (!hint.isEmpty()) {
            p->setPen(Qt::NoPen);
            p->setBrush(CategoryDropdownManual::hintDotColor(hint));
            p->drawEllipse(logical(QRect(start, r.center().y() - 4, 8, 8)));
            start += 16;
        }
        if (selected) {
            p->setPen(QPen(accent_, 2));
            const QRect mark = logical(QRect(end - 14, r.center().y() - 7, 14, 14));
            p->drawLine(mark.left() + 2, mark.center().y(), mark.center().x() - 1, mark.bottom() - 3);
            p->drawLine(mark.center().x() - 1, mark.bottom() - 3, mark.right() - 1, mark.top() + 3);
            end -= 18;
        }
        // The hint comes after the check mark because it is placed against the end cursor, which
        // the mark may already have moved.
        if (!hint.isEmpty()) {
            QFont f = option.font;
            f = ThemeManager::scaled(f, 0.85);
            f.setWeight(QFont::DemiBold);
            p->setFont(f);
            p->setPen(accent_);
            const int w = QFontMetrics(f).horizontalAdvance(hint) + 2;
            p->drawText(logical(QRect(end - w, r.top(), w, r.height())), Qt::AlignVCenter | Qt::AlignLeading, hint);
            end -= w + 8;
        }
        p->setFont(option.font);
        p->setPen(ColorsManager::blackLight900());
        // The width is clamped at 0, as a long hint in a narrow row can push end past start.
        const QRect textRect = logical(QRect(start, r.top(), std::max(0, end - start), r.height()));
        p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading,
                    QFontMetrics(option.font).elidedText(text, Qt::ElideRight, textRect.width()));
        p->restore();
    }

private:
    std::function<QString(const QString &)> hintOf_;
    std::function<bool(const QString &)> isSelected_;
    QColor accent_, selected_;
};

// Closes the panel on a press outside it.
class Barrier : public QWidget {
public:
    Barrier(std::function<void()> onTap, QWidget *parent) : QWidget(parent), onTap_(std::move(onTap))
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("dropdownBarrier"));
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // Accepting the press keeps it from travelling on to the parent widget under the barrier.
        e->accept();
        if (onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

// Compares by shared data and not by content, which stays cheap for long lists. Equal lists that
// were built separately count as different and cost one extra rebuild; two empty lists count as
// the same even when they share nothing.
bool sameList(const std::optional<QStringList> &a, const std::optional<QStringList> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || a->isSharedWith(*b) || (a->isEmpty() && b->isEmpty());
}

// Same rule as sameList, for the alias map.
bool sameMap(const std::optional<QHash<QString, QString>> &a, const std::optional<QHash<QString, QString>> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || a->isSharedWith(*b) || (a->isEmpty() && b->isEmpty());
}

} // namespace

CategoryDropdownManual::CategoryDropdownManual(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("categoryDropdownManual"));
    // The shown value is kept apart from the caller's args, because a pick changes it before the
    // caller passes new args.
    value_ = args_.value;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    box_ = new CustomContainer(_boxArgs(), this);
    box_->setObjectName(QStringLiteral("dropdownBox"));
    layout->addWidget(box_);
    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounceMs);
    // Runs once the typing has paused. A field that was hidden in the meantime sends no search.
    connect(&debounce_, &QTimer::timeout, this, [this] {
        const QString trimmed = searchText_.trimmed();
        if (isVisible() && args_.onSearch)
            args_.onSearch(trimmed);
    });
    _listenTo(openSignal_, args_.openSignal, true);
    _listenTo(closeSignal_, args_.closeSignal, false);
}

// The barrier and the panel are placed in the overlay host, so the destruction of this widget
// would not take them along, and their callbacks hold a pointer to it. Both members are QPointers
// and read null if the host went first.
CategoryDropdownManual::~CategoryDropdownManual()
{
    debounce_.stop();
    disconnect(openConnection_);
    disconnect(closeConnection_);
    // An open panel goes without any callback.
    if (barrier_)
        delete barrier_;
    if (panel_)
        delete panel_;
}

// Moves one of the two signal connections to another observable. The same signal again is a no-op,
// so setArgs can call this each time without stacking connections; a null signal just drops the
// old one.
void CategoryDropdownManual::_listenTo(QPointer<ObservableBase> &slot, ObservableBase *signal, bool opening)
{
    QMetaObject::Connection &connection = opening ? openConnection_ : closeConnection_;
    if (slot == signal)
        return;
    disconnect(connection);
    slot = signal;
    if (!signal)
        return;
    connection = connect(signal, &ObservableBase::changed, this, [this, opening] {
        // A signal that arrives while the field is hidden is ignored and not remembered for later.
        if (!isVisible())
            return;
        if (opening && !isOpen())
            open();
        else if (!opening && isOpen())
            close();
    });
}

// Takes the caller's new inputs. The comparisons have to come before the move, since they need the
// old and the new args side by side.
void CategoryDropdownManual::setArgs(Args args)
{
    const bool changedData = !sameList(std::optional<QStringList>(args.items), std::optional<QStringList>(args_.items)) ||
                             args.loadingMore != args_.loadingMore || args.hasMore != args_.hasMore ||
                             !sameList(args.searchResults, args_.searchResults) ||
                             !sameMap(args.searchAliases, args_.searchAliases) || args.searching != args_.searching;
    const bool valueChanged = args.value != args_.value;
    args_ = std::move(args);
    _listenTo(openSignal_, args_.openSignal, true);
    _listenTo(closeSignal_, args_.closeSignal, false);
    // The caller's value wins only when it differs from the one passed before. With "A" passed and
    // "B" picked by the user, another setArgs with "A" keeps "B" on show, while one with "C"
    // replaces it.
    if (valueChanged)
        value_ = args_.value;
    box_->setArgs(_boxArgs());
    // The rebuild waits for the next turn of the event loop, and the pending flag folds several
    // setArgs calls of one turn into a single rebuild. It reads the args current at that time.
    if (isOpen() && changedData && !refreshPending_) {
        refreshPending_ = true;
        QPointer<CategoryDropdownManual> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            self->refreshPending_ = false;
            // The panel may have been closed or the field hidden since the rebuild was scheduled.
            if (self->isVisible() && self->isOpen()) {
                ++self->refreshCounter_;
                self->_rebuildList();
            }
        });
    }
}

// Keeps the items whose folded name, or folded alias, contains the folded query, in their original
// order. A query that folds to nothing returns the list unchanged. Aliases are compared as they
// are, so they must arrive already folded.
QStringList CategoryDropdownManual::narrowByQuery(const QStringList &items, const QString &query,
                                                  const std::optional<QHash<QString, QString>> &aliases, bool fallBackToAll)
{
    const QString folded = ArabicSearch::normalizeTerm(query);
    if (folded.isEmpty())
        return items;
    // The folded items of the last list asked about: a caller passes one list for many keystrokes.
    static QStringList lastItems;
    // This cache is shared by all callers and has no lock, so the function has to stay on one
    // thread.
    static QStringList lastFolded;
    // Sharing data with the remembered list proves the items are unchanged: a caller that edits
    // its list detaches from the copy held here. Holding that copy also keeps its memory from
    // being reused for another list.
    if (!items.isSharedWith(lastItems) || lastFolded.size() != items.size()) {
        lastFolded.clear();
        lastFolded.reserve(items.size());
        for (const QString &item : items)
            lastFolded << ArabicSearch::normalizeTerm(item);
        lastItems = items;
    }
    QStringList kept;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString &item = items[i];
        // A match by name skips the alias test, so an item enters the result once.
        if (lastFolded[i].contains(folded)) {
            kept << item;
            continue;
        }
        if (aliases) {
            const auto it = aliases->constFind(item);
            if (it != aliases->constEnd() && it->contains(folded))
                kept << item;
        }
    }
    // Lets search results through that the caller matched by some rule the local folding does not
    // know, where an empty list would hide them.
    if (fallBackToAll && kept.isEmpty() && !items.isEmpty())
        return items;
    return kept;
}

// Reads the first usable number out of a hint by dropping all other characters. "12 pcs" becomes
// 12 and gives green, "5" gives orange because the limit is strict, and text without a number
// counts as 0 and gives red.
QColor CategoryDropdownManual::hintDotColor(const QString &hint)
{
    QString digits = hint;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9.\\-]")));
    bool ok = false;
    const double n = digits.toDouble(&ok);
    const double value = ok ? n : 0;
    if (value > 5)
        return QColor::fromRgba(0xFF07BD74);
    if (value > 0)
        return QColor::fromRgba(0xFFF97316);
    return QColor::fromRgba(0xFFF75555);
}

CustomContainer::Args CategoryDropdownManual::_boxArgs()
{
    CustomContainer::Args box;
    // Uses the widget's own value and not the one in the args, so a pick shows in the box before
    // the caller reacts.
    box.value = value_;
    box.hint = args_.hint;
    box.iconSize = 18;
    box.iconColor = args_.boxColor.value_or(primaryColor());
    box.textColor = args_.boxColor.value_or(primaryColor());
    box.containerBackground = args_.boxBackgroundColor.value_or(QColor());
    box.useFlexibleForText = true;
    box.onTap = [this] { toggle(); };
    return box;
}

QColor CategoryDropdownManual::_accent() const { return args_.accentColor.value_or(primaryColor()); }

void CategoryDropdownManual::toggle()
{
    if (isOpen())
        close();
    else
        open();
}

void CategoryDropdownManual::open()
{
    if (isOpen())
        return;
    _buildPanel();
    QPointer<CategoryDropdownManual> self(this);
    // Focus is requested on the next turn of the event loop, after the panel has been shown. The
    // panel may be closed by then, and search_ is null in that case, so the check must stay in
    // front of it.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && self->isOpen())
            self->search_->setFocus(Qt::PopupFocusReason);
    });
}

void CategoryDropdownManual::close()
{
    if (!isOpen())
        return;
    // The panel goes first, so a callback that asks isOpen() or calls close() again finds the
    // drop-down closed.
    _removePanel();
    debounce_.stop();
    searchText_.clear();
    if (args_.onSearchCleared)
        args_.onSearchCleared();
}

// Takes the panel down without telling the caller; close(), _pick() and _addNew() add their own
// callbacks afterwards.
void CategoryDropdownManual::_removePanel()
{
    // Deletion is deferred because this can run inside a mouse or click handler of the barrier,
    // the list or the add button, which must outlive its own handler.
    if (barrier_)
        barrier_->deleteLater();
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
    }
    // Cleared right away and not when the deferred deletion happens: isOpen() reads panel_, and
    // the raw pointers would otherwise dangle once the panel's children are gone.
    barrier_ = nullptr;
    panel_ = nullptr;
    search_ = nullptr;
    list_ = nullptr;
    model_ = nullptr;
    content_ = nullptr;
    QWidget *host = OverlayStack::hostFor(this);
    if (host)
        host->removeEventFilter(this);
}

void CategoryDropdownManual::_buildPanel()
{
    QWidget *host = OverlayStack::hostFor(this);
    if (!host)
        host = window();
    const bool dark = isDarkMode();
    // The barrier is placed before the panel in the same layer, and the panel is raised at the
    // end, so presses on the panel reach it and presses elsewhere close it.
    barrier_ = new Barrier([this] { close(); }, nullptr);
    OverlayStack::place(host, barrier_, OverlayZ::floating);
    barrier_->setGeometry(host->rect());
    barrier_->show();

    auto *panel = new QFrame(nullptr);
    panel->setObjectName(QStringLiteral("categoryDropdownPanel"));
    panel->setStyleSheet(QStringLiteral("#categoryDropdownPanel { background: %1; border: 2px solid %2; border-radius: 12px; }")
                             .arg(QColor::fromRgba(dark ? 0xFF181D25 : 0xFFFFFFFF).name(),
                                  QColor::fromRgba(dark ? 0xFF0F1217 : 0xFFF5F7FA).name()));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    MyTextField::Args field;
    field.hintText = args_.hint;
    field.prefixIcon = QStringLiteral("search-normal");
    field.keyboardType = TextKeyboard::text;
    field.onChanged = [this](const QString &text) { _onTextChanged(text); };
    search_ = new MyTextField(field, panel);
    search_->setObjectName(QStringLiteral("dropdownSearchField"));
    // Restores a search text that is still held from an earlier opening.
    search_->setText(searchText_);
    layout->addWidget(search_);

    content_ = new QStackedWidget(panel);
    auto *listPage = new QWidget(content_);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    list_ = new QListView(listPage);
    list_->setObjectName(QStringLiteral("dropdownList"));
    model_ = new QStringListModel(list_);
    list_->setModel(model_);
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setFrameShape(QFrame::NoFrame);
    list_->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 12px; } QScrollBar::handle:vertical { background: %1; border-radius: 6px; }")
            .arg(_accent().name()));
    // Hints and selection are looked up at paint time, so new args show with the next repaint. The
    // accent and the row colour are fixed when the panel is built.
    list_->setItemDelegate(new RowDelegate(
        [this](const QString &text) {
            if (!args_.itemHints)
                return QString();
            return args_.itemHints->value(text);
        },
        [this](const QString &text) { return text == value_; }, _accent(),
        args_.selectedRowColor.value_or(QColor::fromRgba(dark ? 0xFF15293A : 0xFFDFEFFA)), list_));
    connect(list_, &QListView::clicked, this, [this](const QModelIndex &index) { _pick(index.data().toString()); });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _maybeLoadMore(); });
    listLayout->addWidget(list_, 1);
    loadingRow_ = new QWidget(listPage);
    loadingRow_->setObjectName(QStringLiteral("dropdownLoadingMore"));
    auto *loadingRowLayout = new QVBoxLayout(loadingRow_);
    loadingRowLayout->setContentsMargins(0, 10, 0, 10);
    loadingRowLayout->addWidget(new CustomLoadingWidget(20, _accent(), loadingRow_), 0, Qt::AlignCenter);
    listLayout->addWidget(loadingRow_);
    // The list page has to be the first page, because _rebuildList selects it by index 0.
    content_->addWidget(listPage);

    loadingIndicator_ = new QWidget(content_);
    loadingIndicator_->setObjectName(QStringLiteral("dropdownLoading"));
    auto *loadingLayout = new QVBoxLayout(loadingIndicator_);
    loadingLayout->addWidget(new CustomLoadingWidget(24, _accent(), loadingIndicator_), 0, Qt::AlignCenter);
    content_->addWidget(loadingIndicator_);

    auto *emptyChild = new QWidget;
    auto *emptyLayout = new QVBoxLayout(emptyChild);
    emptyLayout->addStretch();
    emptyText_ = new QLabel(emptyChild);
    emptyText_->setObjectName(QStringLiteral("dropdownEmptyText"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyText_);
    emptyLayout->addSpacing(12);
    addButton_ = new QPushButton(emptyChild);
    addButton_->setObjectName(QStringLiteral("dropdownAddNew"));
    addButton_->setIcon(QIcon(QStringLiteral(":/assets/icons/add.svg")));
    addButton_->setIconSize(QSize(20, 20));
    addButton_->setText(tx(u"إضافة صنف جديد", u"Add new item", u"Yeni ürün ekle"));
    addButton_->setStyleSheet(QStringLiteral("QPushButton { font-weight: bold; color: %1; background: %2; border-radius: 8px; "
                                             "padding: 6px 12px; }")
                                  .arg(QColor::fromRgba(dark ? 0xFF181D25 : 0xFFFFFFFF).name(), _accent().name()));
    connect(addButton_, &QPushButton::clicked, this, [this] { _addNew(); });
    emptyLayout->addWidget(addButton_, 0, Qt::AlignCenter);
    emptyLayout->addStretch();
    empty_ = new FirstSyncGate(emptyChild, true, true, content_);
    empty_->setObjectName(QStringLiteral("dropdownEmpty"));
    content_->addWidget(empty_);
    layout->addWidget(content_, 1);

    // Set once the widgets that _rebuildList fills exist; until then a call to it returns early.
    panel_ = panel;
    OverlayStack::place(host, panel, OverlayZ::floating);
    // The panel is not in a layout of the host, so it follows a resize or move of the host through
    // eventFilter.
    host->installEventFilter(this);
    _placePanel();
    _rebuildList();
    panel->show();
    panel->raise();
}

// Puts the panel under the box, aligned to the box's leading edge. On a non-desktop host 400 px
// wide the panel is 300 px; with a 360 px box at x 20 it starts at 20 in left-to-right and at 80
// in right-to-left, where both end at 380.
void CategoryDropdownManual::_placePanel()
{
    if (!panel_)
        return;
    QWidget *host = panel_->parentWidget();
    if (barrier_)
        barrier_->setGeometry(host->rect());
    const int width = Responsive::isDesktop(this) ? box_->width() : int(host->width() * 0.75);
    const QPoint topLeft = box_->mapTo(host, QPoint(0, 0));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? topLeft.x() + box_->width() - width : topLeft.x();
    panel_->setGeometry(x, topLeft.y() + kPanelOffset, width, kPanelHeight);
    // Tied to the box, so a resize of the host does not bring back a panel whose field is hidden.
    panel_->setVisible(box_->isVisible());
}

void CategoryDropdownManual::hideEvent(QHideEvent *event)
{
    // A spontaneous hide comes from the window system, such as minimising, where the panel
    // disappears with its window.
    if (!event->spontaneous()) {
        if (barrier_)
            barrier_->hide();
        if (panel_)
            panel_->hide();
    }
    QWidget::hideEvent(event);
}

void CategoryDropdownManual::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (barrier_)
        barrier_->show();
    // Placing also shows the panel again, and measures anew because the host may have changed size
    // while the field was hidden.
    _placePanel();
}

bool CategoryDropdownManual::eventFilter(QObject *watched, QEvent *event)
{
    if (panel_ && watched == panel_->parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        _placePanel();
    return QWidget::eventFilter(watched, event);
}

// Narrows the list at once and restarts the pause for the caller's search. One letter is handled
// locally; "pa" starts the 350 ms wait, and typing "pan" 200 ms later cancels it, so the caller is
// asked for "pan" alone. Blank text reports a cleared search instead.
void CategoryDropdownManual::_onTextChanged(const QString &text)
{
    searchText_ = text;
    _rebuildList();
    debounce_.stop();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && args_.onSearchCleared)
        args_.onSearchCleared();
    if (trimmed.size() >= 2)
        debounce_.start();
}

void CategoryDropdownManual::_fireDebounce()
{
    // With no search pending this does nothing, so it cannot send a query the timer would not have
    // sent.
    if (!debounce_.isActive())
        return;
    debounce_.stop();
    if (isVisible() && args_.onSearch)
        args_.onSearch(searchText_.trimmed());
}

QStringList CategoryDropdownManual::shownRows() const { return model_ ? model_->stringList() : QStringList(); }

// Chooses the rows and the page to show. In search mode the rows come from the caller's results,
// otherwise from the full item list; both are narrowed by the text currently typed.
void CategoryDropdownManual::_rebuildList()
{
    if (!panel_)
        return;
    const bool searchMode = _searchMode();
    // The copy made here still shares its data with the caller's list, and the cache in
    // narrowByQuery depends on that to recognise it.
    const QStringList &source = searchMode ? (args_.searchResults ? *args_.searchResults : QStringList()) : args_.items;
    const QStringList shown = narrowByQuery(source, searchText_, args_.searchAliases, searchMode);
    const bool query = searchMode || !ArabicSearch::normalizeTerm(searchText_).isEmpty();
    model_->setStringList(shown);
    if (shown.isEmpty()) {
        // An empty list counts as "nothing found" only when no search or load is running; until
        // then the spinner stays.
        if (args_.searching || args_.loading) {
            content_->setCurrentWidget(loadingIndicator_);
        } else {
            emptyText_->setText(query ? QStringLiteral("لا توجد نتائج للبحث") : QStringLiteral("لا توجد أصناف"));
            addButton_->setVisible(searchMode && bool(args_.onAddNew));
            content_->setCurrentWidget(empty_);
        }
    } else {
        loadingRow_->setVisible(args_.loadingMore && !searchMode);
        content_->setCurrentIndex(0);
    }
    // Hints and the selected row come from the args and the value, not from the model, so the rows
    // are repainted explicitly.
    list_->viewport()->update();
}

void CategoryDropdownManual::_pick(const QString &text)
{
    // Read before the callback, because onChanged may call setArgs and change the mode.
    const bool searchMode = _searchMode();
    value_ = text;
    box_->setArgs(_boxArgs());
    // The value is stored and the panel gone before the caller is told, so currentValue() and
    // isOpen() are up to date inside onChanged.
    _removePanel();
    if (args_.onChanged)
        args_.onChanged(text);
    if (searchMode) {
        searchText_.clear();
        debounce_.stop();
        if (args_.onSearchCleared)
            args_.onSearchCleared();
    }
}

void CategoryDropdownManual::_addNew()
{
    const QString trimmed = searchText_.trimmed();
    _removePanel();
    if (args_.onAddNew)
        args_.onAddNew(trimmed);
}

// Runs on each scroll change near the end and can ask again until the caller passes loadingMore or
// clears hasMore. With a scroll maximum of 1000 it starts asking at 880.
void CategoryDropdownManual::_maybeLoadMore()
{
    if (!list_ || !args_.onLoadMore || !args_.hasMore || args_.loadingMore)
        return;
    const QScrollBar *bar = list_->verticalScrollBar();
    // The list scrolls per pixel, so the margin is in pixels as the rest of the panel.
    if (bar->value() >= bar->maximum() - kPagingMargin)
        args_.onLoadMore();
}
