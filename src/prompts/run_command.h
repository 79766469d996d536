// Run a command through the command interpreter that COMSPEC names.
#pragma once

#include <optional>

#include "base/braced_text.h"
#include "base/viewer.h"

namespace selfdoc {

// X with the braced text after it, if there was one: without one only the memory block is shrunk and
// the tail begun; with one the interpreter runs it (when COMSPEC is set), then a key is awaited.
void run_command(Viewer& v, const std::optional<BracedText>& text);

}  // namespace selfdoc
