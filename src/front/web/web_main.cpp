// The web page's viewer: the entry points its script calls, from the embedded image to the viewer's exit.
#include <emscripten.h>

#include <cstring>
#include <string>

#include "front/viewer_run.h"
#include "front/web/web_client.h"
#include "image/image_info.h"
#include "image/image_reader.h"
#include "text/cp437.h"

namespace selfdoc {
namespace {

EM_JS(void, page_fail, (const char* message), { Module.page.fail(UTF8ToString(message)); });
EM_JS(void, page_title, (const char* title), { Module.page.title(UTF8ToString(title)); });

// The page's one viewer: it lives as long as the page, since the viewer's waits leave this frame behind.
// Each run (the first, and each start after the viewer has ended) gets all three afresh.
struct PageViewer {
    std::unique_ptr<DocumentImage> image;
    std::unique_ptr<WebClient> client;
    std::unique_ptr<VirtualPc> pc;
};
PageViewer page_viewer;

}  // namespace
}  // namespace selfdoc

extern "C" {

// The glyph the PC shows for `byte`, as a Unicode code point (the page's text and screen() use it).
EMSCRIPTEN_KEEPALIVE uint32_t selfdoc_glyph(int byte) {
    return static_cast<uint32_t>(selfdoc::cp437_glyph(static_cast<uint8_t>(byte)));
}

// Checks the image file the page carries with the reader; a bad one is reported to the page, a good one
// runs from its stored state until the viewer exits. Mode 3 and an empty environment: the page has
// colour and no COMSPEC.
EMSCRIPTEN_KEEPALIVE void selfdoc_run(const uint8_t* file, int length) {
    using namespace selfdoc;
    const std::span<const uint8_t> bytes(file, static_cast<size_t>(length));
    if (const auto fault = find_image_fault(bytes)) return page_fail(fault->c_str());
    PageViewer& v = page_viewer;
    v.pc.reset();  // the last run's PC refers to its image and client
    v.image = copy_image_bytes(bytes);
    v.client = std::make_unique<WebClient>(*v.image);
    page_title(document_title(*v.image).c_str());
    v.pc = std::make_unique<VirtualPc>(*v.image, *v.client, VirtualPcSetup{3, {}});
    v.client->start(*v.pc);
    run_to_exit(*v.image, *v.pc, run_viewer);
}

}  // extern "C"
