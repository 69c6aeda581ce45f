#include "base/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "base/text.h"

namespace ludora {
namespace {

// Stores "<what> <path>: <reason of errno>" when the caller asked for a description.
void Fail(std::string* error, std::string_view what, const std::filesystem::path& path, int code) {
    if (error != nullptr) {
        *error = std::string(what) + " " + path.string() + ": " +
                 std::error_code(code, std::generic_category()).message();
    }
}

// Closes on every path out of a function; errors of close on a file opened for reading
// carry no information worth reporting.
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
    // Closes now and reports the result, which matters for a file that was written.
    int Close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

int OpenForReading(const std::filesystem::path& path, std::string* error) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Fail(error, "cannot open", path, errno);
    }
    return fd;
}

// Appends up to `limit` bytes; false on a read error.
bool ReadInto(int fd, std::string& out, std::size_t limit, const std::filesystem::path& path,
              std::string* error) {
    char buffer[65536];
    while (out.size() < limit) {
        const std::size_t want = std::min(sizeof(buffer), limit - out.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(error, "cannot read", path, errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

std::filesystem::path PathFromUtf16(std::u16string_view text) {
    return std::filesystem::path(Utf16ToUtf8(text));
}

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

std::u16string PathToUtf16(const std::filesystem::path& path) {
    return Utf8ToUtf16(path.native());
}

std::string PathToUtf8(const std::filesystem::path& path) {
    return path.native();
}

std::optional<std::string> ReadFileHead(const std::filesystem::path& path, std::size_t count,
                                        std::string* error) {
    Fd fd(OpenForReading(path, error));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    std::string bytes;
    if (!ReadInto(fd.get(), bytes, count, path, error)) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error) {
    return ReadFileHead(path, std::string().max_size(), error);
}

bool IsReadOnly(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool SetReadOnly(const std::filesystem::path& path, bool readOnly, std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        Fail(error, "cannot change", path, errno);
        return false;
    }
    const mode_t mode = readOnly ? (st.st_mode & ~mode_t{S_IWUSR}) : (st.st_mode | S_IWUSR);
    if (::chmod(path.c_str(), mode & 07777) != 0) {
        Fail(error, "cannot change", path, errno);
        return false;
    }
    return true;
}

bool DeleteFileForce(const std::filesystem::path& path, std::string* error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        Fail(error, "cannot delete", path, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        Fail(error, "cannot delete", path, EISDIR);
        return false;
    }
    // A link has no attribute of its own; only a regular file's bit is cleared.
    const bool wasReadOnly = S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
    if (wasReadOnly && ::chmod(path.c_str(), (st.st_mode | S_IWUSR) & 07777) != 0) {
        Fail(error, "cannot delete", path, errno);
        return false;
    }
    if (::unlink(path.c_str()) != 0) {
        const int code = errno;
        if (code == ENOENT) {
            return true;  // someone else removed it meanwhile
        }
        if (wasReadOnly) {
            ::chmod(path.c_str(), st.st_mode & 07777);
        }
        Fail(error, "cannot delete", path, code);
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error) {
    struct stat target {};
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (!exists && errno != ENOENT) {
        Fail(error, "cannot write", path, errno);
        return false;
    }
    if (exists && S_ISDIR(target.st_mode)) {
        Fail(error, "cannot write", path, EISDIR);
        return false;
    }
    if (exists && (target.st_mode & S_IWUSR) == 0) {
        Fail(error, "cannot write read-only file", path, EACCES);
        return false;
    }

    // The temporary file lives in the target's folder, so the final rename never crosses a
    // file system and is atomic. Its name is hidden and unique to this process and call.
    static std::atomic<unsigned> serial{0};
    const std::filesystem::path folder = FolderOf(path);
    std::string stem = path.filename().string();
    stem.insert(0, 1, '.');
    stem += ".tmp-" + std::to_string(::getpid());
    std::filesystem::path temp;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temp = folder / (stem + "-" + std::to_string(serial.fetch_add(1)));
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST && errno != EINTR) {
            break;
        }
    }
    if (raw < 0) {
        Fail(error, "cannot create a temporary file in", folder, errno);
        return false;
    }
    Fd fd(raw);

    const auto abandon = [&](std::string_view what, int code) {
        if (fd.get() >= 0) {
            fd.Close();
        }
        ::unlink(temp.c_str());
        Fail(error, what, path, code);
        return false;
    };
    if (exists && ::fchmod(fd.get(), target.st_mode & 07777) != 0) {
        return abandon("cannot set the permissions for", errno);
    }
    if (!WriteAll(fd.get(), bytes)) {
        return abandon("cannot write", errno);
    }
    if (::fsync(fd.get()) != 0) {
        return abandon("cannot flush", errno);
    }
    if (fd.Close() != 0) {
        return abandon("cannot write", errno);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        return abandon("cannot replace", errno);
    }

    // Makes the rename itself durable. Some file systems refuse fsync on a folder; the new
    // contents are in place either way, so that is not a failure of the write.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool RenameReplacing(const std::filesystem::path& source, const std::filesystem::path& destination,
                     std::string* error) {
    struct stat st {};
    if (source.empty() || destination.empty()) {
        Fail(error, "cannot rename", source, ENOENT);
        return false;
    }
    if (::lstat(source.c_str(), &st) != 0) {
        Fail(error, "cannot rename", source, errno);
        return false;
    }
    // A rename replaces the destination in one step whatever its permission bits; a separate
    // deletion first would only open a window in which a failed rename loses the old file.
    if (::lstat(destination.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        Fail(error, "cannot replace", destination, EISDIR);
        return false;
    }
    if (::rename(source.c_str(), destination.c_str()) != 0) {
        Fail(error, "cannot rename", source, errno);
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> CreateUniqueFile(const std::filesystem::path& folder,
                                                      std::string_view prefix) {
    std::string name = (folder / (std::string(prefix) + "XXXXXX")).native();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return std::nullopt;
    }
    ::close(fd);
    return std::filesystem::path(name);
}

}  // namespace ludora
