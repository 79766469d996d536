// selfdoc-dosplay: selfdoc play with the image's own 16-bit viewer running on the 8086 engine.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/play_command.h"
#include "cli/subcommands.h"
#include "emulated/emulated_play.h"
#include "host/abnormal_end.h"

namespace {

using selfdoc::emulated::CodeCounts;

// Takes `flag` out of the words; true when it was there.
bool take_flag(std::vector<std::string_view>& words, std::string_view flag) {
    const auto found = std::find(words.begin(), words.end(), flag);
    if (found == words.end()) return false;
    words.erase(found);
    return true;
}

// A count with its thousands set apart: 12,345.
std::string grouped(uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

void print_row(const std::string& name, const CodeCounts& counts) {
    std::fprintf(stderr, "%9s %13s %13s %10s %8s %9.1f\n", name.c_str(), grouped(counts.instructions).c_str(),
                 grouped(counts.clocks).c_str(), grouped(counts.service_calls()).c_str(),
                 grouped(counts.service_cells).c_str(), counts.estimated_ms());
}

// --count: on standard error, what the code ran and called up to each key read (from the read before
// it, the first from the start), then in all, with the estimate of the cycle model (cycle_model.h).
void print_counts(const selfdoc::EngineResult& engine) {
    std::fprintf(stderr, "%9s %13s %13s %10s %8s %9s\n", "key read", "instructions", "clocks", "BIOS calls", "cells",
                 "ms 4.77MHz");
    CodeCounts before;
    for (size_t i = 0; i < engine.at_key_reads.size(); ++i) {
        print_row(std::to_string(i + 1), engine.at_key_reads[i] - before);
        before = engine.at_key_reads[i];
    }
    print_row("in all", engine.counts);
    std::string services = "BIOS and DOS calls:";
    for (const auto& [service, calls] : engine.counts.services) {
        char name[32];
        std::snprintf(name, sizeof name, " INT %02Xh AH=%02Xh ", service >> 8, service & 0xFF);
        services += name + grouped(calls) + ",";
    }
    services.back() = '\n';
    std::fputs(services.c_str(), stderr);
}

}  // namespace

// Beside play's options: --strict-bios, a BIOS that keeps only the registers it promises to keep, and
// --count, what the code ran and called.
int main(int argc, char** argv) {
    using namespace selfdoc;
    install_abnormal_end_handlers(cli::exit_bad_input);
    std::vector<std::string_view> words(argv + 1, argv + argc);
    EngineLimits limits;
    if (take_flag(words, "--strict-bios")) limits.bios = BiosRegisters::junked;
    const bool count = take_flag(words, "--count");
    return cli::play_command_with(cli::Args(words), [&](const DocumentImage& document, const PlayOptions& options) {
        EmulatedPlay play = play_image_code(document, options, limits);
        if (count && play.failure.empty()) print_counts(play.engine);
        return cli::PlayRun{std::move(play.result), std::move(play.failure)};
    });
}
