#pragma once

#include <string>
#include <utility>
#include <variant>

namespace velkor {

// A value, or the one line that says why it could not be made (where and what). Nothing that
// the sharing library's callers see throws.
template <class T>
class ShareResult {
public:
    ShareResult(T value)
        : state_(std::in_place_index<0>, std::move(value)) {}
    static ShareResult Failure(std::string message) {
        return ShareResult(std::in_place_index<1>, std::move(message));
    }

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    const std::string& Error() const { return std::get<1>(state_); }

private:
    template <std::size_t I>
    ShareResult(std::in_place_index_t<I> index, std::string message)
        : state_(index, std::move(message)) {}

    std::variant<T, std::string> state_;
};

} // namespace velkor
