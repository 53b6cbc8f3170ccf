#pragma once

#include "bindings/lifecycle.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The registry of services and controllers: one lazily built instance per type (the service
// locator), and the controller registry, whose entries have their onInit hook run when they enter
// and their onClose hook when they are deleted. Registered QObjects are never parented.
class Registry {
public:
    Registry() = default;
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // The registry installed by the entry function or a test fixture.
    static Registry &instance();
    static bool hasInstance();
    static void install(Registry *registry);

    template <typename T>
    using Builder = std::function<std::unique_ptr<T>(Registry &)>;

    // A lazy single instance: the builder runs at the first lookup. Re-registering replaces the
    // builder and drops an instance already built.
    template <typename T>
    void lazy(Builder<T> builder)
    {
        Entry &e = entries_[key<T>()];
        dropInstance(e);
        e.name = typeid(T).name();
        e.builder = [builder = std::move(builder)](Registry &r) -> Built {
            std::unique_ptr<T> made = builder(r);
            if (!made)
                throw RegistryError("a builder returned nothing");
            T *raw = made.release();
            return Built{std::shared_ptr<void>(raw, [](void *p) { delete static_cast<T *>(p); }), hooksOf(raw)};
        };
    }

    // A lazy single instance that the registry hands out but does not own (a process-wide object).
    template <typename T>
    void lazyRef(std::function<T &(Registry &)> builder)
    {
        Entry &e = entries_[key<T>()];
        dropInstance(e);
        e.name = typeid(T).name();
        e.builder = [builder = std::move(builder)](Registry &r) -> Built {
            T *raw = &builder(r);
            return Built{std::shared_ptr<void>(raw, [](void *) {}), hooksOf(raw)};
        };
    }

    template <typename T>
    bool isRegistered() const { return entries_.count(key<T>()) != 0; }
    template <typename T>
    bool hasBuilt() const
    {
        auto it = entries_.find(key<T>());
        return it != entries_.end() && it->second.instance;
    }

    // Service locator lookup: builds on first use, the same instance afterwards. A builder that
    // throws leaves the registration in place; the next lookup tries again.
    template <typename T>
    T &get() { return *static_cast<T *>(resolve(key<T>(), typeid(T).name()).instance.get()); }

    // Controller registry: takes the instance from the service locator now, enters it and runs its
    // onInit hook now.
    template <typename T>
    T &put()
    {
        T &object = get<T>();
        enterControllerRegistry(entries_.at(key<T>()));
        return object;
    }

    // Controller registry, re-creatable: built and started at its first lookup through controller(),
    // and built again after it was deleted.
    template <typename T>
    void putRecreatable() { entryFor<T>().recreatable = true; }

    template <typename T>
    bool isControllerRegistered() const
    {
        auto it = entries_.find(key<T>());
        return it != entries_.end() && (it->second.inControllerRegistry || it->second.recreatable);
    }

    // Controller registry lookup: fails unless the type was put or registered re-creatable.
    template <typename T>
    T &controller()
    {
        auto it = entries_.find(key<T>());
        if (it == entries_.end() || !(it->second.inControllerRegistry || it->second.recreatable))
            throw RegistryError(std::string("not in the controller registry: ") + typeid(T).name());
        T &object = get<T>();
        enterControllerRegistry(entries_.at(key<T>()));
        return object;
    }

    // Teardown: runs onClose, removes the type from the controller registry and drops its instance,
    // so that the next lookup builds a fresh one. The registration itself stays.
    template <typename T>
    void deleteAndReset()
    {
        auto it = entries_.find(key<T>());
        if (it == entries_.end())
            return;
        dropInstance(it->second);
    }

    // Controllers under a tag, several of one type at a time (one per stocktaking, say). Putting one
    // runs its onInit hook; deleting it runs onClose and drops it. Putting over an existing tag
    // replaces (and closes) the former one.
    template <typename T>
    T &putTagged(const QString &tag, std::unique_ptr<T> object)
    {
        T *raw = object.release();
        Built built{std::shared_ptr<void>(raw, [](void *p) { delete static_cast<T *>(p); }), hooksOf(raw)};
        enterTagged(key<T>(), tag, std::move(built));
        return *raw;
    }
    template <typename T>
    T *findTagged(const QString &tag) const
    {
        auto it = tagged_.find({key<T>(), tag});
        return it == tagged_.end() ? nullptr : static_cast<T *>(it->second.instance.get());
    }
    template <typename T>
    void deleteTagged(const QString &tag) { dropTagged(key<T>(), tag); }

    // Type names of the controllers in the order their onInit hooks ran (for diagnostics and tests).
    const std::vector<std::string> &initOrder() const { return initOrder_; }

private:
    struct Hooks {
        std::function<void()> onInit, onClose;
        explicit operator bool() const { return bool(onInit); }
    };
    struct Built {
        std::shared_ptr<void> instance;
        Hooks hooks;
    };
    // The life-cycle hooks of a type: those of Lifecycle, or onInit()/onClose() members of its own.
    template <typename T>
    static Hooks hooksOf(T *object)
    {
        if constexpr (std::is_base_of_v<Lifecycle, T>) {
            Lifecycle *l = object;
            return Hooks{[l] { l->onInit(); }, [l] { l->onClose(); }};
        } else if constexpr (requires(T &t) { t.onInit(); t.onClose(); }) {
            return Hooks{[object] { object->onInit(); }, [object] { object->onClose(); }};
        } else {
            return Hooks{};
        }
    }
    struct Entry {
        std::string name;
        std::function<Built(Registry &)> builder;
        std::shared_ptr<void> instance;
        Hooks hooks;
        bool building = false;
        bool inControllerRegistry = false;
        bool recreatable = false;
        quint64 createdAt = 0;
    };

    template <typename T>
    static std::type_index key() { return std::type_index(typeid(T)); }
    template <typename T>
    Entry &entryFor()
    {
        auto it = entries_.find(key<T>());
        if (it == entries_.end())
            throw RegistryError(std::string("not registered: ") + typeid(T).name());
        return it->second;
    }

    Entry &resolve(std::type_index type, const char *name);
    void enterControllerRegistry(Entry &entry);
    void dropInstance(Entry &entry);

    void enterTagged(std::type_index type, const QString &tag, Built built);
    void dropTagged(std::type_index type, const QString &tag);

    std::unordered_map<std::type_index, Entry> entries_;
    std::map<std::pair<std::type_index, QString>, Built> tagged_;
    std::vector<std::string> initOrder_;
    quint64 sequence_ = 0;
};
