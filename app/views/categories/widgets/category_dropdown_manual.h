#pragma once

#include "core/widgets/custom_one_select_dropdown.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class MyTextField;
class ObservableBase;
class QListView;
class QStackedWidget;
class QStringListModel;
class QPushButton;
class QLabel;

// The drop-down through which a user picks an item by name from a long list: a closed box with the
// current choice and, when tapped, a panel in the window's floating layer with a search field and a
// scrolling list. The list narrows locally as the user types, asks the caller for a database
// search after a pause, pages more items in near its end, and shows a stock hint with a coloured
// dot. The caller owns the data: it passes items, results and flags, and reacts to the callbacks.
class CategoryDropdownManual : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QStringList items;
        QString value;
        QString hint;
        std::optional<QColor> boxBackgroundColor;
        std::optional<QColor> boxColor;
        std::optional<QColor> accentColor;
        std::optional<QColor> selectedRowColor;
        std::function<void(const QString &)> onChanged;
        std::function<void()> onLoadMore;
        bool hasMore = false;
        bool loadingMore = false;
        bool loading = false;
        std::function<void(const QString &)> onSearch;
        std::optional<QStringList> searchResults;
        bool searching = false;
        std::function<void()> onSearchCleared;
        std::optional<QHash<QString, QString>> itemHints;
        std::optional<QHash<QString, QString>> searchAliases; // already folded
        std::function<void(const QString &)> onAddNew;
        QPointer<ObservableBase> openSignal;
        QPointer<ObservableBase> closeSignal;
    };

    static constexpr int kDebounceMs = 350;
    static constexpr int kPanelOffset = 60;
    static constexpr int kPanelHeight = 300;
    static constexpr int kPagingMargin = 120;

    explicit CategoryDropdownManual(Args args, QWidget *parent = nullptr);
    ~CategoryDropdownManual() override;

    // The caller's rebuild with new inputs.
    void setArgs(Args args);
    const Args &args() const { return args_; }

    static QStringList narrowByQuery(const QStringList &items, const QString &query,
                                     const std::optional<QHash<QString, QString>> &aliases, bool fallBackToAll);
    // The dot of a stock hint: green above 5, orange above 0, red otherwise.
    static QColor hintDotColor(const QString &hint);

    bool isOpen() const { return panel_ != nullptr; }
    QString currentValue() const { return value_; }
    QWidget *panel() const { return panel_; }
    // The rows shown in the open list (empty while closed).
    QStringList shownRows() const;
    int refreshCounter() const { return refreshCounter_; }
    QTimer &_debounceTimer() { return debounce_; }
    // Runs a pending debounced search at once (tests drive time through it).
    void _fireDebounce();

    void toggle();
    void open();
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // An open panel stands on the window above every page: it leaves with its field (a page pushed
    // over this one, another section shown) and comes back with it, the typed search kept.
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _buildPanel();
    void _removePanel();
    void _onTextChanged(const QString &text);
    void _rebuildList();
    void _pick(const QString &text);
    void _addNew();
    void _maybeLoadMore();
    void _placePanel();
    void _listenTo(QPointer<ObservableBase> &slot, ObservableBase *signal, bool opening);
    bool _searchMode() const { return args_.searchResults.has_value() || args_.searching; }
    QColor _accent() const;
    CustomContainer::Args _boxArgs();

    Args args_;
    QString value_;
    CustomContainer *box_ = nullptr;
    QPointer<QWidget> barrier_;
    QPointer<QWidget> panel_;
    MyTextField *search_ = nullptr;
    QStackedWidget *content_ = nullptr;
    QListView *list_ = nullptr;
    QStringListModel *model_ = nullptr;
    QWidget *empty_ = nullptr;
    QLabel *emptyText_ = nullptr;
    QPushButton *addButton_ = nullptr;
    QWidget *loadingIndicator_ = nullptr;
    QWidget *loadingRow_ = nullptr;
    QString searchText_;
    int refreshCounter_ = 0;
    bool refreshPending_ = false;
    QTimer debounce_;
    QPointer<ObservableBase> openSignal_;
    QPointer<ObservableBase> closeSignal_;
    QMetaObject::Connection openConnection_, closeConnection_;
};
