#pragma once

#include "core/error/app_errors.h"
#include "core/error/result.h"

#include <QCoroTask>
#include <QDebug>
#include <QList>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <exception>
#include <functional>

// A list read a page at a time from a live source: a next page is appended as the user scrolls, and a
// change of the source reads again every page read so far. A reload overtaken by a newer one is
// dropped, and so is a next page that was asked for while the list reloaded or that the list outlived.
template <typename T>
class PagedList {
public:
    using Fetch = std::function<QCoro::Task<Result<QList<T>>>(int offset)>;

    // The owner's plain fields that the steps fill; every change is announced (see announce).
    struct Fields {
        QList<T> &items;
        int &offset;
        bool &hasMore;
        bool &isLoading;
        bool &isLoadingMore;
        QString &errorMessage;
    };

    // noun: what the log lines call the items ("customers"); where: the owner named in error reports.
    PagedList(int pageSize, QString noun, QString where) : pageSize_(pageSize), noun_(std::move(noun)), where_(std::move(where))
    {
    }

    bool isReloading() const { return completed_ != generation_; }

    // A search, a filter or a new watch: the list starts again from its first page.
    template <typename Owner>
    QCoro::Task<void> reloadFirstPage(Owner *owner, Fields f, Fetch fetch)
    {
        f.offset = 0;
        return _reload(owner, f, std::move(fetch), pageSize_);
    }

    // What a change the live watch saw does: the pages already read, and one still being read, are read
    // again from the start and then replace the list at once, so that the user keeps every row
    // scrolled to. A refresh that overtakes another reads what that one was to read.
    template <typename Owner>
    QCoro::Task<void> refreshKeepingPages(Owner *owner, Fields f, Fetch fetch)
    {
        const int read = isReloading() ? wanted_ : int(f.items.size()) + (f.isLoadingMore ? pageSize_ : 0);
        return _reload(owner, f, std::move(fetch), read);
    }

    // What a search, a filter, a refresh or a new watch does: the list shows as loading (its error
    // cleared too when `clearError`), then its first page loads again.
    template <typename Owner>
    QCoro::Task<void> reloadShowingLoad(Owner *owner, Fields f, Fetch fetch, bool clearError = false)
    {
        f.isLoading = true;
        if (clearError)
            f.errorMessage.clear();
        announce(owner);
        co_await reloadFirstPage(owner, f, std::move(fetch));
    }

    template <typename Owner>
    QCoro::Task<void> loadNextPage(Owner *owner, Fields f, Fetch fetch)
    {
        // A next page asked for while page 1 reloads would belong to the list being replaced.
        if (f.isLoadingMore || !f.hasMore || isReloading())
            co_return;
        QPointer<Owner> self(owner);
        const quint64 generation = generation_;
        f.isLoadingMore = true;
        announce(owner);
        Result<QList<T>> page = UnexpectedFailure(QString());
        try {
            page = co_await fetch(f.offset);
        } catch (const std::exception &e) {
            page = UnexpectedFailure(QString::fromUtf8(e.what()));
        }
        if (!self)
            co_return;
        f.isLoadingMore = false;
        if (generation != generation_) {
            // The first page was loaded again meanwhile: this page belongs to the list it replaced.
            announce(owner);
            co_return;
        }
        if (page.isRight()) {
            f.items.append(page.value());
            f.offset += int(page.value().size());
            f.hasMore = page.value().size() == pageSize_;
            qInfo().noquote() << QStringLiteral("📄 Loaded more: %1 total (offset=%2)").arg(f.items.size()).arg(f.offset);
        } else {
            f.errorMessage = page.failure().message();
            loadError_ = f.errorMessage;
        }
        announce(owner);
    }

private:
    // Reads pages from the start until `rows` rows (at least one page) or a page that is not full,
    // then shows them in place of the list.
    template <typename Owner>
    QCoro::Task<void> _reload(Owner *owner, Fields f, Fetch fetch, int rows)
    {
        QPointer<Owner> self(owner);
        const quint64 generation = ++generation_;
        wanted_ = std::max(rows, pageSize_);
        const int wanted = wanted_;
        const auto reset = [this, f, owner, generation] {
            completed_ = generation;
            f.items.clear();
            f.hasMore = false;
            clearLoadError(f);
            f.isLoading = false;
            announce(owner);
        };
        try {
            QList<T> read;
            bool full = true;
            while (full && read.size() < wanted) {
                const Result<QList<T>> page = co_await fetch(int(read.size()));
                if (!self || generation != generation_)
                    co_return;
                if (page.isLeft()) {
                    qWarning().noquote() << QStringLiteral("⚠️ %1%2 load failure: ").arg(noun_.left(1).toUpper(), noun_.mid(1))
                                                 + page.failure().message();
                    reset();
                    co_return;
                }
                read.append(page.value());
                full = page.value().size() == pageSize_;
            }
            completed_ = generation;
            f.items = std::move(read);
            f.offset = int(f.items.size());
            f.hasMore = full;
            clearLoadError(f);
            f.isLoading = false;
            if (wanted > pageSize_)
                qInfo().noquote() << QStringLiteral("✅ Pages read again: %1 %2").arg(f.items.size()).arg(noun_);
            else
                qInfo().noquote() << QStringLiteral("✅ First page loaded: %1 %2").arg(f.items.size()).arg(noun_);
            announce(owner);
        } catch (const std::exception &e) {
            if (!self || generation != generation_)
                co_return;
            AppErrors::report(e, where_ + QStringLiteral("._reloadFirstPage"));
            reset();
        }
    }

    // The owner tells its views with changed(), or with refresh() where they listen for that.
    template <typename Owner>
    static void announce(Owner *owner)
    {
        if constexpr (requires(Owner *o) { o->changed(); })
            emit owner->changed();
        else
            emit owner->refresh();
    }

    // A first page loaded clears the message of the list's own failed load; a message that a write
    // left meanwhile (the owner shares the field) stays until the owner's next write.
    void clearLoadError(const Fields &f)
    {
        if (!loadError_.isEmpty() && f.errorMessage == loadError_)
            f.errorMessage.clear();
        loadError_.clear();
    }

    int pageSize_;
    QString noun_;
    QString where_;
    quint64 generation_ = 0;
    quint64 completed_ = 0;
    int wanted_ = 0; // the rows the latest reload reads
    QString loadError_;
};

// A paged list that always fills the same fields of one owner with the same fetch: the owner's steps
// need name neither.
template <typename Owner, typename T>
class OwnedPagedList {
public:
    OwnedPagedList(Owner *owner, typename PagedList<T>::Fields fields, typename PagedList<T>::Fetch fetch, int pageSize,
                   QString noun, QString where)
        : owner_(owner), fields_(fields), fetch_(std::move(fetch)), list_(pageSize, std::move(noun), std::move(where))
    {
    }

    bool isReloading() const { return list_.isReloading(); }
    QCoro::Task<void> reloadFirstPage() { return list_.reloadFirstPage(owner_, fields_, fetch_); }
    QCoro::Task<void> reloadShowingLoad(bool clearError = false)
    {
        return list_.reloadShowingLoad(owner_, fields_, fetch_, clearError);
    }
    QCoro::Task<void> loadNextPage() { return list_.loadNextPage(owner_, fields_, fetch_); }
    QCoro::Task<void> refreshKeepingPages() { return list_.refreshKeepingPages(owner_, fields_, fetch_); }

private:
    Owner *owner_;
    typename PagedList<T>::Fields fields_;
    typename PagedList<T>::Fetch fetch_;
    PagedList<T> list_;
};
