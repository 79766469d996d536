// Runs both viewers in folders of their own and finds the first frame, cell, state field or file where they differ.
#include "both_viewers.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "emulated/emulated_play.h"
#include "image/document_file.h"

namespace selfdoc::compare {
namespace {

namespace fs = std::filesystem;

// What a printer device receives lands in a file of the run's folder.
constexpr const char* printer_command = "cat > printer.out";

Files files_in(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return files;
}

// Runs `play` with a fresh temporary folder as the working folder, then takes the files it left.
template <typename Play>
ViewerRun in_own_folder(Play play) {
    std::string pattern = (fs::temp_directory_path() / "selfdoc-compare-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        ViewerRun failed;
        failed.failure = "no temporary folder";
        return failed;
    }
    const fs::path previous = fs::current_path();
    fs::current_path(pattern);
    ViewerRun run = play();
    fs::current_path(previous);
    run.files = files_in(pattern);
    fs::remove_all(pattern);
    return run;
}

PlayOptions with_printer(PlayOptions options) {
    options.printer_command = printer_command;
    return options;
}

std::string cell_text(uint8_t character, uint8_t attribute) {
    char text[24];
    std::snprintf(text, sizeof text, "%02Xh in %02Xh", unsigned{character}, unsigned{attribute});
    return text;
}

std::string frame_difference(const ScreenText& cpp, const ScreenText& dos, const std::string& which) {
    for (int row = 0; row < screen_rows; ++row) {
        if (cpp[row] == dos[row]) continue;
        return which + ", row " + std::to_string(row) + ":\n  C++    \"" + cpp[row] + "\"\n  16-bit \"" + dos[row] + "\"";
    }
    return {};
}

std::string video_difference(const PlayResult& cpp, const PlayResult& dos) {
    for (int row = 0; row < screen_rows; ++row)
        for (int column = 0; column < screen_columns; ++column) {
            const uint8_t c1 = cpp.character_at(row, column), a1 = cpp.attribute_at(row, column);
            const uint8_t c2 = dos.character_at(row, column), a2 = dos.attribute_at(row, column);
            if (c1 != c2 || a1 != a2)
                return "final screen, row " + std::to_string(row) + " column " + std::to_string(column) + ": C++ " +
                       cell_text(c1, a1) + ", 16-bit " + cell_text(c2, a2);
        }
    return {};
}

std::string frames_difference(const PlayResult& cpp, const PlayResult& dos) {
    const size_t common = std::min(cpp.frames.size(), dos.frames.size());
    for (size_t i = 0; i < common; ++i)
        if (auto d = frame_difference(cpp.frames[i], dos.frames[i], "frame " + std::to_string(i)); !d.empty()) return d;
    if (cpp.frames.size() != dos.frames.size())
        return "frames: C++ " + std::to_string(cpp.frames.size()) + ", 16-bit " + std::to_string(dos.frames.size());
    return {};
}

std::string files_difference(const Files& cpp, const Files& dos) {
    for (const auto& [name, bytes] : cpp) {
        const auto other = dos.find(name);
        if (other == dos.end()) return "file " + name + ": written by the C++ viewer only";
        if (other->second != bytes)
            return "file " + name + ": " + std::to_string(bytes.size()) + " bytes from the C++ viewer, " +
                   std::to_string(other->second.size()) + " from the 16-bit one, or other bytes";
    }
    for (const auto& [name, bytes] : dos)
        if (!cpp.contains(name)) return "file " + name + ": written by the 16-bit viewer only";
    return {};
}

// The JSON holds the end, ticks, cursor, written, commands and every state field; its first
// differing character, with some context, names the field.
std::string json_difference(const PlayResult& cpp, const PlayResult& dos) {
    const std::string a = play_json(cpp), b = play_json(dos);
    if (a == b) return {};
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const size_t from = at > 60 ? at - 60 : 0;
    return "JSON from byte " + std::to_string(from) + ":\n  C++    " + a.substr(from, 100) + "\n  16-bit " +
           b.substr(from, 100);
}

}  // namespace

std::unique_ptr<DocumentImage> packed_document(const std::string& text, const std::vector<FieldSetting>& settings) {
    PackOptions options;
    options.name = "COMPARE.TXT";
    options.title = "COMPARED DOCUMENT";
    options.encoding = TextEncoding::cp437;
    options.settings = settings;
    const PackResult packed = pack_document({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, options);
    if (!packed.ok()) return nullptr;
    return load_document_bytes(packed.file, "COMPARE.EXE").image;
}

bool images_carry_dos_viewer() {
    const auto image = packed_document("Text\n");
    return image && emulated_refusal(*image).empty();
}

ViewerRun run_cpp_viewer(const DocumentImage& document, const PlayOptions& options) {
    return in_own_folder([&] {
        ViewerRun run;
        run.result = play(document, with_printer(options));
        return run;
    });
}

ViewerRun run_dos_viewer(const DocumentImage& document, const PlayOptions& options) {
    return in_own_folder([&] {
        EmulatedPlay play = play_image_code(document, with_printer(options));
        ViewerRun run;
        run.result = std::move(play.result);
        run.failure = std::move(play.failure);
        return run;
    });
}

std::string first_difference(const ViewerRun& cpp, const ViewerRun& dos) {
    if (!dos.failure.empty()) return "the 16-bit viewer did not run to the end: " + dos.failure;
    for (const auto& difference : {frames_difference(cpp.result, dos.result), video_difference(cpp.result, dos.result),
                                   files_difference(cpp.files, dos.files), json_difference(cpp.result, dos.result)})
        if (!difference.empty()) return difference;
    if (cpp.result.bells != dos.result.bells)
        return "bells: C++ " + std::to_string(cpp.result.bells) + ", 16-bit " + std::to_string(dos.result.bells);
    if (cpp.result.memory_resizes != dos.result.memory_resizes) return "the memory resizes differ";
    return {};
}

std::string compare_scenario(const Scenario& scenario) {
    const auto document = packed_document(scenario.text, scenario.settings);
    if (!document) return "the text did not pack";
    PlayOptions options;
    options.keys = scenario.keys;
    options.video_mode = scenario.mode;
    options.environment = scenario.environment;
    return first_difference(run_cpp_viewer(*document, options), run_dos_viewer(*document, options));
}

}  // namespace selfdoc::compare
