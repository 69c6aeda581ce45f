/*
 * POSIX helpers for small record files: reading the start of a file, deleting a file after making
 * it writable, and replacing a file by writing a temporary copy beside it and renaming it over the
 * target. Fd owns one descriptor, so every early return closes it. WriteAtomically closes its
 * descriptor explicitly so it can check the result before the rename.
 */
#include "net/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ludora::record_file {
namespace {

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }
    // Setting the descriptor to -1 stops the destructor from closing it a second time.
    int Close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may store fewer bytes than asked, so the loop advances by what was written and
        // retries after EINTR. For example, 1,540 bytes stored as 1,000 and then 540 take two
        // calls.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::optional<std::string> ReadHead(const std::filesystem::path& path, std::size_t count) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    std::string bytes(count, '\0');
    std::size_t got = 0;
    // A short read does not mean end of file, so reading goes on until count bytes arrive or read
    // returns zero. Asking a 100-byte file for 1,540 bytes gives 100.
    while (got < count) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, count - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

void DeleteForce(const std::filesystem::path& path) {
    struct stat st {};
    // lstat looks at a symbolic link itself, so a link is unlinked rather than its target. A
    // missing path or a folder is left as it is.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return;
    }
    // Only the owner's write bit is added, and the other permission bits are kept.
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        ::chmod(path.c_str(), (st.st_mode | S_IWUSR) & 07777);
    }
    ::unlink(path.c_str());
}

bool WriteAtomically(const std::filesystem::path& path, std::string_view bytes) {
    mode_t mode = 0644;
    struct stat st {};
    // A new file gets 0644, while an existing file passes on its permission bits to the temporary
    // file through the fchmod below.
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
            return false;
        }
        mode = st.st_mode & 07777;
    }
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::string name = path.filename().string();
    name.insert(0, 1, '.');
    // The target's name gets a leading dot and six X's that mkstemp replaces, so p.cnf becomes
    // .p.cnf.XXXXXX in the same folder and the rename stays within one file system.
    name.append(".XXXXXX");
    std::string temp = (folder / name).string();
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        return false;
    }
    // The chain stops at the first failing step. fsync runs before the rename so the new bytes
    // reach the disk before the name points at them.
    const bool written = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes) &&
                         ::fsync(fd.get()) == 0 && fd.Close() == 0;
    // On any failure the temporary file is removed and the target keeps its old contents.
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace ludora::record_file
