// How a program under test ended, held against the end a test expects, with a message that says both.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <optional>
#include <string>

namespace selfdoc::test {

// "exit code 2", "signal 15": a wait status in words.
inline std::string end_in_words(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// `status` is what a wait gave, none when the program did not end in time.
inline testing::AssertionResult ended_with(std::optional<int> status, bool by_signal, int number) {
    if (!status) return testing::AssertionFailure() << "the program did not end";
    const bool matches = by_signal ? WIFSIGNALED(*status) && WTERMSIG(*status) == number
                                   : WIFEXITED(*status) && WEXITSTATUS(*status) == number;
    if (matches) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the program ended with " << end_in_words(*status);
}

inline testing::AssertionResult exited_with(std::optional<int> status, int code) {
    return ended_with(status, false, code);
}

inline testing::AssertionResult ended_by_signal(std::optional<int> status, int signal) {
    return ended_with(status, true, signal);
}

}  // namespace selfdoc::test
