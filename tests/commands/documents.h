// Test documents for the command scenarios: numbered lines with some lines replaced.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "support/document.h"

namespace selfdoc::test {

// `lines` lines reading "Line k", except those given in `replaced`.
inline std::unique_ptr<DocumentImage> lines_with(int lines, const std::map<int, std::string>& replaced) {
    std::string text;
    for (int k = 0; k < lines; ++k) {
        const auto found = replaced.find(k);
        text += (found != replaced.end() ? found->second : "Line " + std::to_string(k)) + "\n";
    }
    return make_document(text);
}

}  // namespace selfdoc::test
