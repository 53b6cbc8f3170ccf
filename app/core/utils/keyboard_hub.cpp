/*
 * Keeps one process-wide handler list and one key filter, both held in function-local statics. The
 * first add creates the filter with dispatch as its callback, and removing the last handler
 * destroys it.
 */
#include "core/utils/keyboard_hub.h"

#include "core/utils/barcode_wedge.h"

QList<KeyboardHub::Entry> &KeyboardHub::entries()
{
    static QList<Entry> list;
    return list;
}

std::unique_ptr<BarcodeWedgeKeyFilter> &KeyboardHub::filter()
{
    static std::unique_ptr<BarcodeWedgeKeyFilter> installed;
    return installed;
}

int KeyboardHub::add(QObject *owner, Handler handler)
{
    static int nextId = 0;
    const int id = ++nextId;
    entries().append({id, owner, std::move(handler)});
    // The lambda holds only the id. Ids come from a counter and are not reused, so if the handler
    // was removed earlier, the owner's destruction finds no match and changes nothing.
    if (owner)
        QObject::connect(owner, &QObject::destroyed, [id] { remove(id); });
    if (!filter())
        filter() = std::make_unique<BarcodeWedgeKeyFilter>(&KeyboardHub::dispatch);
    return id;
}

void KeyboardHub::remove(int id)
{
    QList<Entry> &list = entries();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].id == id) {
            list.removeAt(i);
            break;
        }
    if (list.isEmpty())
        filter().reset();
}

int KeyboardHub::handlerCount()
{
    return int(entries().size());
}

bool KeyboardHub::dispatch(const QKeyEvent &event)
{
    // A copy: a handler may add or remove handlers (a screen opened or closed by a key).
    const QList<Entry> current = entries();
    for (const Entry &entry : current)
        if (entry.handler && entry.handler(event))
            return true;
    return false;
}
