// Fuzzes reading and validating document files: whatever the bytes, a clear error or an image that holds together.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "host/document_file.h"
#include "image/image_reader.h"
#include "image_invariants.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_image_file: %s\n", what.c_str());
    std::abort();
}

void check_error(const std::string& error, std::string_view name) {
    // Searching backwards from position 0 can match only at the very start: "FUZZ.EXE: too short"
    // passes, "bad FUZZ.EXE: too short" does not.
    if (error.rfind(std::string(name) + ": ", 0) != 0) fail("the error does not name the file: " + error);
    if (error.find('\n') != std::string::npos) fail("the error is more than one line: " + error);
}

// The MZ reader alone: its verdict, the copy it makes and the loaded image agree.
void check_mz_reader(std::span<const uint8_t> file) {
    const auto fault = selfdoc::find_image_fault(file);
    const auto copy = selfdoc::copy_image_bytes(file);
    // The copy must exist even for a file with a fault; its contents are checked only further
    // down, once the file has proved valid.
    if (!copy) fail("copy_image_bytes gave no segment");
    const auto read = selfdoc::read_image_file(file, "FUZZ.EXE");
    if (fault) {
        if (read.image) fail("a faulty image was loaded: " + *fault);
        check_error(read.error, "FUZZ.EXE");
        return;
    }
    if (!read.image) fail("a valid image was refused: " + read.error);
    // An empty string from image_fault means the image holds together. The loaded image and the
    // plain copy are tested separately, since they come from different calls.
    if (auto broken = selfdoc::fuzzing::image_fault(*read.image); !broken.empty()) fail("accepted image: " + broken);
    if (auto broken = selfdoc::fuzzing::image_fault(*copy); !broken.empty()) fail("copied valid image: " + broken);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    check_mz_reader(file);
    const auto loaded = selfdoc::load_document_bytes(file, "FUZZ.EXE");
    // A refusal is a normal outcome as long as its message is well formed. This verdict is not
    // compared with that of the MZ reader, which has been checked on its own before.
    if (!loaded.image) {
        check_error(loaded.error, "FUZZ.EXE");
        return 0;
    }
    if (!loaded.error.empty()) fail("an image and an error: " + loaded.error);
    if (auto broken = selfdoc::fuzzing::image_fault(*loaded.image); !broken.empty()) fail("loaded document: " + broken);
    return 0;
}
