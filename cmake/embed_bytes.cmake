# Writes the assembled 16-bit viewer (INPUT, a flat image from load address 0100h) as a C++ array
# in OUTPUT, for src/image/dos_viewer.cpp to lay into images.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}
"// Generated from the assembled 16-bit viewer (src/dos/); do not edit.\n"
"#include \"image/dos_viewer_bytes.h\"\n\n"
"namespace selfdoc {\n\n"
"const std::vector<uint8_t>& assembled_dos_viewer() {\n"
"    static const std::vector<uint8_t> bytes = {\n    ${bytes}\n    };\n"
"    return bytes;\n"
"}\n\n"
"}  // namespace selfdoc\n")
