// selfdoc watch: a text viewed in the terminal and shown again, at the same place, whenever it changes.
#pragma once

#include <functional>
#include <string>

#include "front/terminal/terminal.h"
#include "host/document_file.h"

namespace selfdoc {

// Views `first` (loaded) until the viewer ends. Whenever the file at `path` changes, `load` runs again
// and the new document is shown at the old view's top line and column; a text that no longer packs
// keeps the last good page with the reason on its status row until it packs again. Returns the
// viewer's exit code.
int watch_document(const std::string& path, const DocumentImage& first, const std::function<LoadedDocument()>& load,
                   TerminalOptions options);

}  // namespace selfdoc
