#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <utility>

// Every worker of the global thread pool held until release() (or the end of the scope), so that work
// started meanwhile waits in the pool's queue: a test can then see what stands before a worker's
// result comes, however fast the worker would have been.
class HeldPool {
public:
    HeldPool() : pool_(QThreadPool::globalInstance()), workers_(pool_->maxThreadCount())
    {
        for (int i = 0; i < workers_; ++i)
            pool_->start([this] {
                holding_.release();
                release_.acquire();
            });
        holding_.acquire(workers_);
    }
    ~HeldPool() { release(); }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    // Lets the workers go and waits until the pool has done everything queued meanwhile.
    void release()
    {
        if (std::exchange(held_, false))
            release_.release(workers_);
        pool_->waitForDone();
    }

private:
    QThreadPool *pool_;
    int workers_;
    QSemaphore holding_, release_;
    bool held_ = true;
};
