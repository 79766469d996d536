// Drawings that repeat without a key: the document run on a quiet virtual PC from chosen views.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "layout/document_image.h"

namespace selfdoc {

struct ProbeView {
    int16_t top_line;
    int16_t column_offset;
    friend bool operator==(const ProbeView&, const ProbeView&) = default;
};

struct RepeatProbe {
    std::vector<std::vector<ProbeView>> cycles;  // each: the views drawn again and again, in order
    bool complete = true;                        // false when the work bound cut the probe short
};

// Runs the viewer on `document` from its start and from each top line in `starts`, with no key
// typed, and records every view whose page is drawn a second time before a key is read.
RepeatProbe probe_repeats(const DocumentImage& document, std::span<const int16_t> starts);

}  // namespace selfdoc
