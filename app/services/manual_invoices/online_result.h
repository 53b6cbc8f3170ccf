#pragma once

#include <utility>
#include <variant>

// The answer of a manual-invoice or seals request: either that service's own failure record or the value.
template <typename F, typename T>
class OnlineResult {
public:
    OnlineResult(T value) : v_(std::in_place_index<1>, std::move(value)) {}
    OnlineResult(F failure) : v_(std::in_place_index<0>, std::move(failure)) {}

    bool isRight() const { return v_.index() == 1; }
    bool isLeft() const { return v_.index() == 0; }
    const T &value() const { return std::get<1>(v_); }
    const F &failure() const { return std::get<0>(v_); }

private:
    std::variant<F, T> v_;
};
