// The documents the soak runs over: plain, markup-heavy, every command but X, and the largest an image holds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "layout/document_image.h"

namespace selfdoc::soak {

struct SoakDocument {
    std::string name;
    std::unique_ptr<DocumentImage> image;
};

std::vector<SoakDocument> soak_documents();

// A text of lines that ends each in CR LF and fills an image exactly: L + 2N = max_text_and_table.
std::string largest_text();

}  // namespace selfdoc::soak
