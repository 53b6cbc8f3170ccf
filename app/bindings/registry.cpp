/*
 * Builds, starts and takes down the instances behind the registry's templates, with the types
 * already erased to a type index and a shared pointer to void. A lookup goes through resolve,
 * which builds at most one instance per type; entering the controller registry is a separate step
 * that runs onInit once per instance. Tagged controllers live in a map of their own and bypass
 * resolve.
 */
#include "bindings/registry.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {
Registry *g_registry = nullptr;
}

Registry &Registry::instance()
{
    if (!g_registry)
        throw RegistryError("no registry installed");
    return *g_registry;
}

bool Registry::hasInstance() { return g_registry != nullptr; }

void Registry::install(Registry *registry) { g_registry = registry; }

Registry::~Registry()
{
    // Tagged controllers go first, while the lazily built instances still exist for their onClose
    // hooks. The loop reads begin() afresh each time because a hook may itself delete other tags.
    while (!tagged_.empty())
        dropTagged(tagged_.begin()->first.first, tagged_.begin()->first.second);
    // Reverse creation order: later instances may hold references to earlier ones.
    std::vector<Entry *> built;
    for (auto &[type, entry] : entries_)
        if (entry.instance)
            built.push_back(&entry);
    std::sort(built.begin(), built.end(), [](const Entry *a, const Entry *b) { return a->createdAt > b->createdAt; });
    for (Entry *entry : built)
        dropInstance(*entry);
    // Cleared last, so that hooks run above can still reach the installed registry, and only if it
    // is this one.
    if (g_registry == this)
        g_registry = nullptr;
}

Registry::Entry &Registry::resolve(std::type_index type, const char *name)
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    auto it = entries_.find(type);
    if (it == entries_.end())
        throw RegistryError(std::string("not registered: ") + name);
    Entry &entry = it->second;
    if (entry.instance)
        return entry;
    // If A's builder looks up B and B's looks up A, the second lookup of A arrives here with no
    // instance yet and throws instead of recursing without end.
    if (entry.building)
        throw RegistryError(std::string("cyclic lookup while building: ") + name);
    entry.building = true;
    try {
        Built built = entry.builder(*this);
        entry.instance = std::move(built.instance);
        entry.hooks = built.hooks;
        // Numbered after the builder returns, so dependencies get lower numbers: a controller that
        // fetches a service makes the service 1 and itself 2, and the destructor drops 2 before 1.
        entry.createdAt = ++sequence_;
    } catch (...) {
        entry.building = false;
        throw;
    }
    entry.building = false;
    return entry;
}

void Registry::enterControllerRegistry(Entry &entry)
{
    if (entry.inControllerRegistry)
        return;
    // Set before onInit runs, so that a hook looking up its own controller does not start it a
    // second time.
    entry.inControllerRegistry = true;
    initOrder_.push_back(entry.name);
    if (entry.hooks)
        entry.hooks.onInit();
}

void Registry::dropInstance(Entry &entry)
{
    if (!entry.instance)
        return;
    // onClose runs while the instance is still in its entry, so the hook can still look itself up.
    // An instance that was built but never entered gets no onClose, as it never had onInit.
    if (entry.inControllerRegistry && entry.hooks)
        entry.hooks.onClose();
    entry.inControllerRegistry = false;
    entry.hooks = Hooks{};
    // The entry is emptied before the object is destroyed. For a lazyRef instance the deleter does
    // nothing and the object lives on.
    std::shared_ptr<void> doomed = std::move(entry.instance);
    entry.instance.reset();
    doomed.reset();
}

void Registry::enterTagged(std::type_index type, const QString &tag, Built built)
{
    dropTagged(type, tag);
    Built &entry = tagged_[{type, tag}] = std::move(built);
    if (entry.hooks)
        entry.hooks.onInit();
}

void Registry::dropTagged(std::type_index type, const QString &tag)
{
    auto it = tagged_.find({type, tag});
    if (it == tagged_.end())
        return;
    Built doomed = std::move(it->second);
    // Unlike in dropInstance, the entry is gone before onClose runs, so findTagged no longer
    // returns the closing controller. The object itself lives until the end of this function.
    tagged_.erase(it);
    if (doomed.hooks)
        doomed.hooks.onClose();
}
