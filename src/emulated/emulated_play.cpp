// The headless player over the 8086 engine: the image's identification, the run, and what its end means.
#include "emulated/emulated_play.h"

#include <algorithm>
#include <memory>

namespace selfdoc {

std::string emulated_refusal(const DocumentImage& image) {
    const std::span<const uint8_t> code = image.bytes(field::viewer_code);
    if (!std::equal(dos_viewer_tag.begin(), dos_viewer_tag.end(), code.begin()))
        return "the image carries no 16-bit viewer of selfdoc (no \"SDVIEW\" at 02ECh), so its code is not run";
    if (code[dos_viewer_tag.size()] == 0) return "the image's 16-bit viewer has no version (0 after \"SDVIEW\")";
    return {};
}

// The engine's result is shared with the viewer's thread, which a run that never winds down leaves
// behind for good.
EmulatedPlay play_image_code(const DocumentImage& document, const PlayOptions& options, EngineLimits limits) {
    EmulatedPlay play;
    play.failure = emulated_refusal(document);
    if (!play.failure.empty()) return play;
    auto engine = std::make_shared<EngineResult>();
    play.result = play_machine(document, options, [engine, limits](DocumentImage& image, VirtualPc& pc) {
        *engine = run_image_code(image, pc, limits);
    });
    if (play.result.ok && engine->stop != EngineStop::exited) play.failure = engine->reason;
    return play;
}

}  // namespace selfdoc
