// A scenario packed and played through both viewers.
#include "both_viewers.h"

namespace selfdoc::compare {

std::string compare_scenario(const Scenario& scenario) {
    const auto document = packed_document(scenario.text, scenario.settings);
    // A text that cannot be packed is reported in place of a difference. The caller expects an
    // empty string, so the scenario fails with this reason and no viewer is run.
    if (!document) return "the text did not pack";
    PlayOptions options;
    options.keys = scenario.keys;
    options.video_mode = scenario.mode;
    options.environment = scenario.environment;
    return first_difference(run_cpp_viewer(*document, options), run_dos_viewer(*document, options));
}

}  // namespace selfdoc::compare
