// Placeholder: the line editor lands with the prompts.
#include "prompts/line_editor.h"

namespace selfdoc {

KeyPress edit_field(Viewer& v, InputFieldAt) { return v.pc.read_key(); }
void draw_field(Viewer&, InputFieldAt) {}
void clear_field(Viewer&, InputFieldAt) {}

}  // namespace selfdoc
