// The 8086 engine: runs an image's own code on the virtual PC, which answers its interrupts and port reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emulated/cycle_model.h"
#include "layout/document_image.h"
#include "platform/virtual_pc.h"

namespace selfdoc {

// Why the image's code stopped running.
enum class EngineStop : uint8_t {
    exited,      // the program ended through DOS (INT 21h function 4Ch, or INT 20h)
    ran_away,    // it ran the instruction bound without waiting for a key or the clock
    unanswered,  // it asked for an interrupt or a service that this PC does not offer
    faulted,     // the processor raised an exception, or the code halted with nothing to wake it
};

struct EngineResult {
    EngineStop stop = EngineStop::exited;
    std::string reason;           // what happened and where; empty when the program exited
    emulated::CodeCounts counts;  // the code's instructions, their clocks and the services it called, in all
    std::vector<emulated::CodeCounts> at_key_reads;  // the same as each key read was asked for
};

// What the BIOS and DOS services keep of the registers they return nothing in.
enum class BiosRegisters : uint8_t {
    kept,    // all of them, as DOSBox and the virtual PC keep them
    junked,  // only those each service's interface promises to keep (bios_contracts.cpp); the others
             // come back as junk, as the PC's own BIOS may leave them
};

// The bounds of a run and the BIOS it meets.
struct EngineLimits {
    // Instructions the code may run without a wait: a key read, a tick read or a key check that
    // finds no key (each moves virtual time, so a run that waits ends at the tick limit). Once the
    // run has ended and the PC only winds the viewer down, only key reads count as waits.
    uint64_t instructions_between_waits = 50'000'000;
    // Key reads the code may make once the run has ended before the engine stops it: more than the
    // player answers before it leaves such code behind, so that only a client that cannot (a fuzz
    // target's, on the engine's own thread) sees the stop.
    uint32_t key_reads_after_end = 2000;
    BiosRegisters bios = BiosRegisters::kept;
};

// Runs the program in `image` from 1000h:0100h as DOS starts a COM-style image: CS, DS, ES and SS at
// the program segment, SP at FFFEh. The program segment is `image` itself, the environment block and
// the video memory are the PC's; the BIOS video, keyboard and timer services and the DOS services go
// to `pc` one by one, in its virtual time. The code may be anyone's: `pc` enters its sandbox first
// (VirtualPc::enter_sandbox), and a program start loads only the interpreter COMSPEC names. Returns
// when the program ends or cannot go on.
EngineResult run_image_code(DocumentImage& image, VirtualPc& pc, EngineLimits limits = {});

}  // namespace selfdoc
