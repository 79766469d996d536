// Host files of the DOS file services as the host's own file system keeps them: the client's default.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/virtual_pc.h"

namespace selfdoc {
namespace {

std::string failure(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

class DescriptorFile final : public HostFile {
public:
    explicit DescriptorFile(int descriptor) : descriptor_(descriptor) {}
    ~DescriptorFile() override {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    DescriptorFile(const DescriptorFile&) = delete;
    DescriptorFile& operator=(const DescriptorFile&) = delete;

    // As DOS writes: a full disk takes fewer bytes without an error.
    HostWrite write(std::span<const uint8_t> bytes) override {
        if (bytes.empty()) return cut_here();
        size_t done = 0;
        int error = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = n < 0 ? errno : ENOSPC;
                break;
            }
            done += static_cast<size_t>(n);
        }
        if (done == bytes.size()) return {static_cast<uint16_t>(done), {}};
        if (done == 0 && error != ENOSPC) return {std::nullopt, failure("write failed", error)};
        return {static_cast<uint16_t>(done), failure("short write", error)};
    }

    std::string close() override {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        if (::close(descriptor) == 0) return {};
        return failure("close failed", errno);
    }

private:
    // No bytes at all cut the file where it stands.
    HostWrite cut_here() {
        const off_t here = lseek(descriptor_, 0, SEEK_CUR);
        if (here >= 0 && ftruncate(descriptor_, here) == 0) return {uint16_t{0}, {}};
        return {std::nullopt, failure("cut failed", errno)};
    }

    int descriptor_;
};

}  // namespace

OpenedHostFile PcClient::open_host_file(const std::string& path, bool create) {
    const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
    const int descriptor = ::open(path.c_str(), flags, 0666);
    if (descriptor < 0) return {nullptr, errno};
    return {std::make_unique<DescriptorFile>(descriptor), 0};
}

}  // namespace selfdoc
