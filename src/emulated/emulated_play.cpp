// The headless player over the 8086 engine: the image's identification, the run, and what its end means.
#include "emulated/emulated_play.h"

#include <memory>

#include "image/dos_viewer.h"

namespace selfdoc {

std::string emulated_refusal(const DocumentImage& image) {
    if (!dos_viewer_version(image))
        return "the image carries no 16-bit viewer of selfdoc (no \"SDVIEW\" at 02ECh), so its code is not run";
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
    play.engine = *engine;
    return play;
}

}  // namespace selfdoc
