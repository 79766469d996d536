// A fresh folder for a test's files, removed when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace selfdoc::test {

// Reads in binary mode, so the string holds exactly the bytes on disk. A file that cannot be
// opened gives an empty string, the same as an empty file.
inline std::string file_contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "selfdoc-test-XXXXXX").string();
        // mkdtemp writes the name it made over the six X's in the string's own buffer, so dir_ can
        // be taken from pattern only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string contents(const std::string& name) const { return file_contents(dir_ / name); }

    std::filesystem::path dir_;
};

}  // namespace selfdoc::test
