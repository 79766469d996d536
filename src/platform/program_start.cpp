// DOS program services of the virtual PC: the memory block, starting the command interpreter, the exit.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/virtual_pc.h"

namespace selfdoc {
namespace {

constexpr size_t max_program_path = 256;
constexpr std::string_view interpreter_switch = "/C ";  // the tail the viewer hands the interpreter

// Word `index` of a parameter block in memory.
uint16_t word_at(const VirtualPc& pc, FarPointer block, uint16_t offset) {
    const uint32_t at = (uint32_t{block.segment} << 4) + block.offset + offset;
    return static_cast<uint16_t>(pc.read_linear(at) | pc.read_linear(at + 1) << 8);
}

// The command tail: a count byte, then that many bytes (the carriage return behind them is not taken).
std::string read_command_tail(const VirtualPc& pc, FarPointer tail) {
    const uint32_t at = (uint32_t{tail.segment} << 4) + tail.offset;
    const uint8_t count = pc.read_linear(at);
    std::string text;
    for (uint8_t i = 0; i < count; ++i) text.push_back(static_cast<char>(pc.read_linear(at + 1 + i)));
    return text;
}

// DOS loads only a program file it finds: a host path to an executable file.
bool can_start(const std::string& program) {
    struct stat info {};
    return !program.empty() && stat(program.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(program.c_str(), X_OK) == 0;
}

}  // namespace

void VirtualPc::resize_memory(uint16_t paragraphs) {
    if (!drained_) memory_resizes_.push_back(paragraphs);
}

// Load and execute: the tail "/C text" becomes the host form, the program with "-c" and the text as
// one argument. The client starts it and awaits it.
void VirtualPc::exec_program(FarPointer path, FarPointer parameter_block) {
    if (drained_) return;
    const FarPointer tail{word_at(*this, parameter_block, 4), word_at(*this, parameter_block, 2)};
    std::string text = read_command_tail(*this, tail);
    const std::optional<std::string> program = read_zero_terminated(path, max_program_path);
    if (!program || !can_start(*program)) return;  // the load fails: nothing starts
    commands_.push_back(text);
    if (text.starts_with(interpreter_switch)) text.erase(0, interpreter_switch.size());
    client_.flush(*this, Flush::program_start);
    client_.run_interpreter(*this, *program, text);
}

// DOS closes the program's files, printers included, when it ends.
void VirtualPc::exit_program(uint8_t code) {
    if (exited_) return;
    close_all_files();
    exited_ = true;
    exit_code_ = code;
    client_.flush(*this, Flush::program_exit);
}

}  // namespace selfdoc
