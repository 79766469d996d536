// One run of the viewer on the calling thread, from its start to its exit.
#include "front/viewer_run.h"

#include "core/main_loop.h"

namespace selfdoc {

void run_to_exit(DocumentImage& image, VirtualPc& pc, const std::function<void(DocumentImage&, VirtualPc&)>& program) {
    program(image, pc);
    if (!pc.exited()) pc.exit_program(0);
}

void run_viewer(DocumentImage& image, VirtualPc& pc) {
    Viewer viewer{image, pc};
    start_viewer(viewer);
}

}  // namespace selfdoc
