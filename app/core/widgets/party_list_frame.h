#pragma once

#include "core/utils/debouncer.h"
#include "core/widgets/paged_card_list.h"
#include "core/widgets/person_card_grid.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// The body of a list of parties (customers, suppliers): a skeleton while loading, the error, the
// empty state, or the paged cards with a loading row while a further page comes. The cards are
// widgets, or painted by one grid that paints only the rows in view. A search waits for a pause in
// typing; scrolling near the end asks for the next page. Object names start with the prefix:
// "_skeleton", "_error_text", "_list", "_cards" (the painted grid), "_loading_more" (and "_error",
// "_retry").
class PartyListFrame : public QWidget {
    Q_OBJECT
public:
    enum class Mode { loading, error, empty, list };
    struct Args {
        QString prefix;
        std::function<QWidget *(QWidget *parent)> emptyState;
        // With it, the error stands in a column with a Retry button under it; without, the message alone.
        std::function<void()> onRetry;
        // The list scrolled within 200 pixels of its end.
        std::function<void()> onNearEnd;
        // A tap on a painted card, by its index.
        std::function<void(int index)> onCardTap;
    };
    explicit PartyListFrame(Args args, QWidget *parent = nullptr);
    ~PartyListFrame() override;

    static Mode modeOf(bool loading, const QString &error, bool empty);
    // The row under a list while its next page loads: a small running bar, centred.
    static QWidget *spinnerRow(QWidget *parent = nullptr);

    // Shows the mode; a list shows the cards of these keys, building only those not shown yet.
    // The error and the empty state are built again at every call, the others only on a change.
    void show(Mode mode, const QString &error, const QStringList &keys, const PagedCardList::Builder &build,
              bool loadingMore);
    // Shows the mode; a list shows these cards painted by one grid, every card set again at each call.
    void showPainted(Mode mode, const QString &error, QList<PersonCardGrid::Card> cards, const QString &currency,
                     bool loadingMore);
    // The next show builds its body anew (after a change of language).
    void rebuild() { mode_ = -1; }
    // The next list builds every card again.
    void resetCards();
    // Runs the search once typing has paused.
    void searchAfterPause(std::function<void()> search) { debouncer_.call(std::move(search)); }
    void onScroll();
    PagedCardList *list() const { return list_; }
    // The painted grid of the list shown by showPainted; null otherwise.
    PersonCardGrid *cards() const { return grid_; }

private:
    // Shows the mode's body; true when the list is shown and its cards are to be set.
    bool showMode(Mode mode, const QString &error);
    QWidget *loadingRow(bool loadingMore) const;
    void clearBody();
    QWidget *errorView(const QString &error);

    Args args_;
    Debouncer debouncer_;
    QVBoxLayout *body_;
    QWidget *current_ = nullptr;
    PagedCardList *list_ = nullptr;
    QPointer<PersonCardGrid> grid_;
    int mode_ = -1;
};
