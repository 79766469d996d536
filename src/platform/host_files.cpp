// Host files of the DOS file services as the host's own file system keeps them: the client's default.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/virtual_pc.h"

namespace selfdoc {
namespace {

class DescriptorFile final : public HostFile {
public:
    explicit DescriptorFile(int descriptor) : descriptor_(descriptor) {}
    ~DescriptorFile() override {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    DescriptorFile(const DescriptorFile&) = delete;
    DescriptorFile& operator=(const DescriptorFile&) = delete;

    std::optional<uint16_t> write(std::span<const uint8_t> bytes) override {
        if (bytes.empty()) return cut_here();
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && done == 0) return std::nullopt;
            if (n <= 0) break;  // the disk is full: a short count
            done += static_cast<size_t>(n);
        }
        return static_cast<uint16_t>(done);
    }

    bool close() override {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0;
    }

private:
    std::optional<uint16_t> cut_here() {
        const off_t position = lseek(descriptor_, 0, SEEK_CUR);
        if (position < 0 || ftruncate(descriptor_, position) != 0) return std::nullopt;
        return uint16_t{0};
    }

    int descriptor_;
};

}  // namespace

std::unique_ptr<HostFile> PcClient::open_host_file(const std::string& path, bool create) {
    const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
    const int descriptor = ::open(path.c_str(), flags, 0666);
    if (descriptor < 0) return nullptr;
    return std::make_unique<DescriptorFile>(descriptor);
}

}  // namespace selfdoc
