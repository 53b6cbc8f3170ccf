#pragma once

#include "core/error/failure.h"

#include <utility>
#include <variant>

// The empty value of an operation that succeeds without a value.
struct Unit {
    bool operator==(const Unit &) const { return true; }
};

// A service result: either a Failure or a value.
template <typename T>
class Result {
public:
    Result(T value) : v_(std::in_place_index<1>, std::move(value)) {}
    Result(Failure failure) : v_(std::in_place_index<0>, std::move(failure)) {}

    bool isRight() const { return v_.index() == 1; } // the value side
    bool isLeft() const { return v_.index() == 0; }  // the failure side
    explicit operator bool() const { return isRight(); }

    const T &value() const { return std::get<1>(v_); }
    T &value() { return std::get<1>(v_); }
    T takeValue() { return std::move(std::get<1>(v_)); }
    const Failure &failure() const { return std::get<0>(v_); }

    template <typename L, typename R>
    auto fold(L onFailure, R onValue) const
    {
        return isRight() ? onValue(value()) : onFailure(failure());
    }

private:
    std::variant<Failure, T> v_;
};
