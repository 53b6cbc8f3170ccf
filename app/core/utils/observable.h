#pragma once

#include <QObject>

#include <utility>

// An observable value: readers connect to changed() and read get(). Setting an equal value emits
// nothing.
class ObservableBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};

template <typename T>
class Observable : public ObservableBase {
public:
    explicit Observable(T initial = T{}, QObject *parent = nullptr) : ObservableBase(parent), value_(std::move(initial)) {}

    const T &get() const { return value_; }
    const T &operator()() const { return value_; }
    void set(T value)
    {
        if (value_ == value)
            return;
        value_ = std::move(value);
        emit changed();
    }
    // For a value that arrives after a wait: set only while the observable still holds what it held
    // when the wait began, so that what a user entered meanwhile stays. Whether it was set.
    bool setIfStill(const T &before, T value)
    {
        if (!(value_ == before))
            return false;
        set(std::move(value));
        return true;
    }
    // Emits changed() even when the value is the same (for values changed in place).
    void refresh() { emit changed(); }
    T &mutableValue() { return value_; }

private:
    T value_;
};
