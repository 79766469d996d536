// The headless player with the image's own 16-bit viewer in place of the C++ one: what selfdoc-dosplay runs.
#pragma once

#include <string>

#include "emulated/engine.h"
#include "front/headless/player.h"

namespace selfdoc {

// Why the engine will not run `image`: it carries no 16-bit viewer of ours. Empty when it does.
std::string emulated_refusal(const DocumentImage& image);

struct EmulatedPlay {
    PlayResult result;
    std::string failure;  // why there is no result to trust (refused, ran away, ...); empty when it ran
    EngineResult engine;  // how the code's run ended, and what it ran and called
};

// Plays `document` as play() does, running the image's own code on the 8086 engine.
EmulatedPlay play_image_code(const DocumentImage& document, const PlayOptions& options, EngineLimits limits = {});

}  // namespace selfdoc
