#include "core/utils/free_on_pool.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QThread>

#include "support/eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Tells the thread it was freed on.
struct FreedOn {
    std::atomic<QThread *> *thread;
    ~FreedOn() { thread->store(QThread::currentThread()); }
};

} // namespace

// A page's widgets share the list they show; the last copy, held by a widget deleted with the page,
// goes on a pool thread rather than on the UI thread once the page is deleted.
TEST(FreeAfterWidget, TheLastCopyHeldByAPagesWidgetsGoesOnAPoolThread)
{
    std::atomic<QThread *> thread{nullptr};
    QList<std::shared_ptr<FreedOn>> list{std::shared_ptr<FreedOn>(new FreedOn{&thread})};
    auto *page = new QObject;
    auto *child = new QObject(page);
    QObject::connect(child, &QObject::objectNameChanged, [list] { Q_UNUSED(list); });
    freeAfterWidget(page, list);
    list.clear();
    page->deleteLater();
    ASSERT_TRUE(eventually([&thread] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return thread.load() != nullptr;
    }));
    EXPECT_NE(thread.load(), QCoreApplication::instance()->thread());
}
