#pragma once
// A start-up setting or link the program will not run with, as a value the
// setup hands back instead of ending the process: app/main.cpp reports it,
// before anything has reached the terminal.

#include <string>
#include <variant>

namespace platform::terminal {

struct Refusal {
    int status = 2;       // the exit status: 2 a setting's value, 1 a link or drop file
    std::string message;  // one line for standard error; empty when the caller was already told
};

// A value, or why there is none.
template <typename T>
using OrRefusal = std::variant<T, Refusal>;

template <typename T>
const Refusal* RefusalOf(const OrRefusal<T>& result) {
    return std::get_if<Refusal>(&result);
}

}  // namespace platform::terminal
