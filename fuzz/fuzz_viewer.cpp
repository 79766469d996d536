// Fuzzes the whole viewer: a fuzzed document with any stored field varied, played headless with fuzzed
// keys, every invariant checked at every key.
#include <string_view>

#include "fuzz_document.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    selfdoc::fuzzing::enter_scratch_folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto fields = selfdoc::fuzzing::split_field_edits({reinterpret_cast<const char*>(data), size});
    const auto input = selfdoc::fuzzing::split_input(fields.rest);
    const auto document = selfdoc::fuzzing::document_from(input.text);
    selfdoc::fuzzing::apply_field_edits(*document, fields.edits);
    if (!selfdoc::fuzzing::runnable(*document)) return 0;
    selfdoc::fuzzing::check_run(selfdoc::invariants::run_checked(*document, input.keys, selfdoc::fuzzing::tick_budget));
    return 0;
}
