#pragma once

#include <QCoreApplication>

// The object a worker's result comes back to the UI thread on (QFuture::then(context, …)). Not the
// receiver: one deleted while its worker still runs would leave the continuation without its object,
// which Qt asserts on. The application outlives every worker of the global pool (it waits for them as
// it goes), and each continuation checks itself that its receiver is still there.
inline QObject *workerResultContext() { return QCoreApplication::instance(); }
