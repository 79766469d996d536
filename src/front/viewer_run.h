// One run of the viewer on the calling thread, from its start to its exit, for any client of the virtual PC.
#pragma once

#include <functional>

#include "base/viewer.h"
#include "platform/virtual_pc.h"

namespace selfdoc {

// Runs `program` (the viewer, or a stand-in) on `pc` over `image` and returns when it has returned. A
// program that returns without exiting is ended with code 0, as the entry stub does. Nothing here starts
// a thread: the web page runs the viewer this way, the headless player on a thread of its own.
void run_to_exit(DocumentImage& image, VirtualPc& pc, const std::function<void(DocumentImage&, VirtualPc&)>& program);

// The viewer itself, as run_to_exit takes a program.
void run_viewer(DocumentImage& image, VirtualPc& pc);

}  // namespace selfdoc
