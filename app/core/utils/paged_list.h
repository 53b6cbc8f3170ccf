#pragma once

#include "core/error/app_errors.h"
#include "core/error/result.h"

#include <QCoroTask>
#include <QDebug>
#include <QList>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

// A list read a page at a time from a live source: the first page is loaded again on every change and a
// next page is appended as the user scrolls. A first-page load overtaken by a newer one is dropped, and so
// is a next page that was asked for while the first page loaded or that the list outlived.
template <typename T>
class PagedList {
public:
    using Fetch = std::function<QCoro::Task<Result<QList<T>>>(int offset)>;

    // The owner's plain fields that the steps fill; the owner announces every change with changed().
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

    template <typename Owner>
    QCoro::Task<void> reloadFirstPage(Owner *owner, Fields f, Fetch fetch)
    {
        QPointer<Owner> self(owner);
        const quint64 generation = ++generation_;
        f.offset = 0;
        const auto reset = [this, f, owner, generation] {
            completed_ = generation;
            f.items.clear();
            f.hasMore = false;
            clearLoadError(f);
            f.isLoading = false;
            emit owner->changed();
        };
        try {
            const Result<QList<T>> page = co_await fetch(0);
            if (!self || generation != generation_)
                co_return;
            if (page.isRight()) {
                completed_ = generation;
                f.items = page.value();
                f.offset = int(f.items.size());
                f.hasMore = f.items.size() == pageSize_;
                clearLoadError(f);
                f.isLoading = false;
                qInfo().noquote() << QStringLiteral("✅ First page loaded: %1 %2").arg(f.items.size()).arg(noun_);
                emit owner->changed();
            } else {
                qWarning().noquote() << QStringLiteral("⚠️ %1%2 load failure: ").arg(noun_.left(1).toUpper(), noun_.mid(1))
                                             + page.failure().message();
                reset();
            }
        } catch (const std::exception &e) {
            if (!self || generation != generation_)
                co_return;
            AppErrors::report(e, where_ + QStringLiteral("._reloadFirstPage"));
            reset();
        }
    }

    // What a search, a filter, a refresh or a new watch does: the list shows as loading (its error
    // cleared too when `clearError`), then its first page loads again.
    template <typename Owner>
    QCoro::Task<void> reloadShowingLoad(Owner *owner, Fields f, Fetch fetch, bool clearError = false)
    {
        f.isLoading = true;
        if (clearError)
            f.errorMessage.clear();
        emit owner->changed();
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
        emit owner->changed();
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
            emit owner->changed();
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
        emit owner->changed();
    }

private:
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

private:
    Owner *owner_;
    typename PagedList<T>::Fields fields_;
    typename PagedList<T>::Fetch fetch_;
    PagedList<T> list_;
};
