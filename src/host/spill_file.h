// Bytes kept on the disk in place of memory, in a file without a name that nothing outlives.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace selfdoc {

// A file in the temporary directory (TMPDIR, else /tmp) that has no name from the start, or loses it
// at once where the file system cannot make one so: however the process ends, nothing is left. What
// is appended is read back in order, once all of it is in.
class SpillFile {
public:
    // `what` names the bytes in messages: "/tmp: cannot hold the frames: No space left on device".
    explicit SpillFile(std::string_view what);
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    const std::string& error() const { return error_; }  // empty while all is well
    void append(std::string_view bytes);
    // Hands everything appended to `take`, in order, in pieces; stops when `take` returns false.
    // Returns false when the bytes could not be kept or read back (see error()).
    bool read_back(const std::function<bool(std::string_view)>& take);

private:
    bool write_buffer();
    bool fail();  // keeps the first error, with errno's cause; false

    std::string folder_;
    std::string what_;
    int fd_ = -1;
    std::string buffer_;  // appended bytes not yet written
    std::string error_;
};

}  // namespace selfdoc
