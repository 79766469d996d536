// One run of the viewer on the calling thread, from its start to its exit.
#include "front/viewer_run.h"

namespace selfdoc {

void run_to_exit(DocumentImage& image, VirtualPc& pc, const std::function<void(Viewer&)>& program) {
    Viewer viewer{image, pc};
    program(viewer);
    if (!pc.exited()) pc.exit_program(0);
}

}  // namespace selfdoc
