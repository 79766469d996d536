// Runs both viewers in folders of their own and finds the first frame, cell, state field or file where they differ.
#include "support/both_viewers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "emulated/emulated_play.h"
#include "host/document_file.h"
#include "image/dos_viewer.h"
#include "platform/dos_files.h"
#include "support/scratch_dir.h"

namespace selfdoc::test {
namespace {

namespace fs = std::filesystem;

// What a printer device receives lands in a file of the run's folder.
constexpr const char* printer_command = "cat > printer.out";

// Every regular file of `folder`.
Files files_in(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = file_contents(entry.path());
    return files;
}

// The host files a run wrote, read from `folder` by the names the viewer gave them: regular files
// at relative paths only (an absolute path or a device is the same for both runs).
Files written_files(const fs::path& folder, const std::vector<WrittenFile>& written) {
    Files files;
    for (const WrittenFile& file : written) {
        const fs::path name = file.name;
        if (dos_target(file.name) != DosTarget::host_file || name.empty() || name.is_absolute()) continue;
        if (fs::is_regular_file(folder / name)) files[file.name] = file_contents(folder / name);
    }
    return files;
}

// Runs `play` with `folder` as the working folder, then goes back to the one before.
template <typename Play>
ViewerRun run_in(const fs::path& folder, Play play) {
    if (folder.empty()) {
        ViewerRun failed;
        failed.failure = failed.result.error = "no folder in " + fs::temp_directory_path().string();
        return failed;
    }
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    ViewerRun run = play();
    fs::current_path(previous);
    return run;
}

// A copy of the files and folders of `from`, laid into `folder` (a run's fresh folder).
void seed(const fs::path& folder, const fs::path& from) {
    std::error_code ignored;
    if (!folder.empty()) fs::copy(from, folder, fs::copy_options::recursive, ignored);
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
        return which + ", row " + std::to_string(row) + ":\n  C++    \"" + cpp[row] + "\"\n  16-bit \"" + dos[row] +
               "\"";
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

// The JSON holds the end, ticks, cursor, written, commands and every state field; the stretch around
// the first differing character (its line, at most 80 bytes each side) names the field.
std::string around(const std::string& json, size_t at) {
    const size_t line = json.rfind('\n', at);
    const size_t from = line == std::string::npos || at - line > 80 ? (at > 80 ? at - 80 : 0) : line + 1;
    const size_t end = std::min(json.find('\n', at), at + 80);
    return json.substr(from, end - from);
}

std::string json_difference(const PlayResult& cpp, const PlayResult& dos) {
    const std::string a = play_json(cpp), b = play_json(dos);
    if (a == b) return {};
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return "JSON at byte " + std::to_string(at) + ":\n  C++    " + around(a, at) + "\n  16-bit " + around(b, at);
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

ViewerRun cpp_viewer_run(const DocumentImage& document, const PlayOptions& options) {
    ViewerRun run;
    run.result = play(document, options);
    return run;
}

namespace {

// One viewer's run in a scratch folder of its own, with the files it wrote there.
ViewerRun run_in_scratch_folder(ViewerRun (*viewer)(const DocumentImage&, const PlayOptions&),
                                const DocumentImage& document, const PlayOptions& options) {
    const ScratchFolder folder;
    ViewerRun run = run_in(folder.path(), [&] { return viewer(document, with_printer(options)); });
    if (run.failure.empty()) run.files = files_in(folder.path());
    return run;
}

}  // namespace

ViewerRun run_cpp_viewer(const DocumentImage& document, const PlayOptions& options) {
    return run_in_scratch_folder(cpp_viewer_run, document, options);
}

ViewerRun dos_viewer_run(const DocumentImage& document, const PlayOptions& options) {
    EmulatedPlay play = play_image_code(document, options);
    ViewerRun run;
    run.result = std::move(play.result);
    run.failure = std::move(play.failure);
    return run;
}

ViewerRun run_dos_viewer(const DocumentImage& document, const PlayOptions& options) {
    return run_in_scratch_folder(dos_viewer_run, document, options);
}

std::string first_difference(const ViewerRun& cpp, const ViewerRun& dos) {
    if (!dos.failure.empty()) return "the 16-bit viewer did not run to the end: " + dos.failure;
    for (const auto& difference : {frames_difference(cpp.result, dos.result), video_difference(cpp.result, dos.result),
                                   json_difference(cpp.result, dos.result), files_difference(cpp.files, dos.files)})
        if (!difference.empty()) return difference;
    if (cpp.result.bells != dos.result.bells)
        return "bells: C++ " + std::to_string(cpp.result.bells) + ", 16-bit " + std::to_string(dos.result.bells);
    if (cpp.result.memory_resizes != dos.result.memory_resizes) return "the memory resizes differ";
    return {};
}

// The 16-bit viewer's folder is seeded before the C++ viewer runs, so that both start from the same files.
PlayResult play_both(const DocumentImage& document, const PlayOptions& options, const fs::path& test_folder) {
    const CarriedCode code = carried_code(document);
    std::optional<ScratchFolder> fresh;
    if (test_folder.empty()) fresh.emplace();
    const fs::path& here = fresh ? fresh->path() : test_folder;
    const auto cpp_run = [&] { return cpp_viewer_run(document, options); };
    if (code == CarriedCode::other) return std::move(run_in(here, cpp_run).result);
    const ScratchFolder dos_folder;
    if (!test_folder.empty()) seed(dos_folder.path(), test_folder);
    ViewerRun cpp = run_in(here, cpp_run);
    if (!cpp.result.ok) return std::move(cpp.result);
    DocumentImage with_viewer = document;
    if (code == CarriedCode::none) lay_dos_viewer(with_viewer);
    ViewerRun dos = run_in(dos_folder.path(), [&] { return dos_viewer_run(with_viewer, options); });
    cpp.files = written_files(here, cpp.result.written);
    dos.files = written_files(dos_folder.path(), dos.result.written);
    const std::string difference = first_difference(cpp, dos);
    if (!difference.empty()) ADD_FAILURE() << "the 16-bit viewer differs from the C++ viewer: " << difference;
    return std::move(cpp.result);
}

}  // namespace selfdoc::test
