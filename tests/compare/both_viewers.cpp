// A scenario packed and played through both viewers.
#include "both_viewers.h"

namespace selfdoc::compare {

// Packs the scenario's text, plays it once through the C++ viewer and holds that run against a
// 16-bit run under each BIOS. A failed pack also returns text, so it cannot pass for the empty
// string that means agreement.
std::string compare_scenario(const Scenario& scenario) {
    const auto document = packed_document(scenario.text, scenario.settings);
    if (!document) return "the text did not pack";
    PlayOptions options;
    options.keys = scenario.keys;
    options.video_mode = scenario.mode;
    options.environment = scenario.environment;
    const ViewerRun cpp = run_cpp_viewer(*document, options);
    for (const BiosRegisters bios : test::both_bioses)
        if (const std::string difference = first_difference(cpp, run_dos_viewer(*document, options, bios));
            !difference.empty())
            return test::over_bios(bios, difference);
    return {};
}

}  // namespace selfdoc::compare
