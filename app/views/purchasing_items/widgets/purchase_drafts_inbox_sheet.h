#pragma once

#include "models/purchasing_items/purchase_draft.h"

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class SharedDraftsWatch;

// The drafts employees sent to the manager, of this workspace's mode, newest first, with an open
// and a discard control each. Follows the feed while it is shown; the set of drafts already open
// in a tab is fixed when the sheet is built.
class PurchaseDraftsInboxSheet : public QWidget {
    Q_OBJECT
public:
    struct Args {
        bool isReturnMode = false;
        QString currencySymbol;
        std::function<void(const SharedPurchaseDraft &)> onOpen;
        std::function<void(const SharedPurchaseDraft &)> onDiscard;
        QColor accent;
        QSet<QString> openDraftIds;
        bool showGrabber = false;
    };
    // `drafts` is the feed (may be null: nothing until setDrafts); the sheet does not own it.
    PurchaseDraftsInboxSheet(SharedDraftsWatch *drafts, Args args, QWidget *parent = nullptr);

    // The latest list of the feed, as the sheet lists it (only the drafts of its mode).
    void setDrafts(const QList<SharedPurchaseDraft> &drafts);
    const QList<SharedPurchaseDraft> &shown() const { return shown_; }

    static QString supplierText(const SharedPurchaseDraft &draft);
    static QString creatorLine(const SharedPurchaseDraft &draft);

private:
    void rebuild();
    QWidget *_draftCard(const SharedPurchaseDraft &draft);

    Args args_;
    QList<SharedPurchaseDraft> shown_;
    QVBoxLayout *list_ = nullptr;
    QWidget *listHost_ = nullptr;
};
