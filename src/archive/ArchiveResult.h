#pragma once

#include "archive/ArchiveError.h"

#include <utility>
#include <variant>

namespace velkor {

// A value, or the error that kept it from being made. Errors are values here: nothing that
// the archive's callers see throws.
template <class T>
class ArchiveResult {
public:
    ArchiveResult(T value)
        : state_(std::in_place_index<0>, std::move(value)) {}
    ArchiveResult(ArchiveError error)
        : state_(std::in_place_index<1>, std::move(error)) {}

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    const ArchiveError& Error() const { return std::get<1>(state_); }

private:
    std::variant<T, ArchiveError> state_;
};

} // namespace velkor
