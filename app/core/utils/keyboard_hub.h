#pragma once

#include <QKeyEvent>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class BarcodeWedgeKeyFilter;

// The application's keyboard handlers: every key event of the application reaches each handler once,
// before the focused control, in the order the handlers were added; the first that returns true
// consumes the event. One application-level filter is installed while any handler is registered.
class KeyboardHub {
public:
    using Handler = std::function<bool(const QKeyEvent &)>;

    // Adds a handler for as long as owner lives (or until removed); returns its id.
    static int add(QObject *owner, Handler handler);
    static void remove(int id);
    static int handlerCount();

private:
    struct Entry {
        int id;
        QObject *owner;
        Handler handler;
    };
    static bool dispatch(const QKeyEvent &event);
    static QList<Entry> &entries();
    static std::unique_ptr<BarcodeWedgeKeyFilter> &filter();
};
