// The file helpers on Windows: wide-character calls throughout (a narrow file name would be
// read in the ANSI code page), files opened in binary mode, the read-only attribute as the
// read-only bit, and replacement by MoveFileExW (the C runtime's rename refuses an existing
// target).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "base/file_util.h"
#include "base/text.h"

namespace ludora {
namespace {

// Builds the text every failure reports: the action, the path as UTF-8 and the system's message
// for the code, in the form "cannot open <path>: <message>".
std::string Describe(std::string_view what, const std::filesystem::path& path,
                     const std::error_code& code) {
    return std::string(what) + " " + PathToUtf8(path) + ": " + code.message();
}

// Fail and FailSystem fill `error` only when the caller passed one. Fail takes an errno value
// (generic category), FailSystem a Windows error code (system category), so each code gets the
// message of its own kind.
void Fail(std::string* error, std::string_view what, const std::filesystem::path& path, int code) {
    if (error != nullptr) {
        *error = Describe(what, path, std::error_code(code, std::generic_category()));
    }
}

void FailSystem(std::string* error, std::string_view what, const std::filesystem::path& path,
                DWORD code) {
    if (error != nullptr) {
        *error =
            Describe(what, path, std::error_code(static_cast<int>(code), std::system_category()));
    }
}

// Owns a C-runtime descriptor and closes it on destruction unless Close() already did; -1 means
// none. Close() hands back _close's result so a failing final close can still be reported.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (m_fd >= 0) {
            ::_close(m_fd);
        }
    }
    int get() const { return m_fd; }
    int Close() {
        const int result = ::_close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

int OpenForReading(const std::filesystem::path& path, std::string* error) {
    // _O_BINARY keeps the bytes as they are (no CR/LF translation) and _O_NOINHERIT keeps the
    // descriptor out of child processes. Returns -1, with `error` set, on failure.
    const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        Fail(error, "cannot open", path, errno);
    }
    return fd;
}

bool ReadInto(int fd, std::string& out, std::size_t limit, const std::filesystem::path& path,
              std::string* error) {
    // Reads in 64 KiB blocks until `limit` bytes or end of file; `want` never exceeds what is
    // left, so `out` stops at exactly `limit`. Example: limit 100000 reads 65536, then 34464. On a
    // read error the bytes already appended stay in `out`.
    char buffer[65536];
    while (out.size() < limit) {
        const auto want = static_cast<unsigned>(std::min(sizeof(buffer), limit - out.size()));
        const int got = ::_read(fd, buffer, want);
        if (got < 0) {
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
        // _write takes an unsigned count and returns an int, so each call asks for at most 1 GiB
        // (1u << 30), keeping the result positive; a short write just loops on the rest.
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
        const int written = ::_write(fd, bytes.data(), chunk);
        if (written < 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A bare file name has an empty parent; "." stands for the current folder, so the temporary file
// still lands beside its target.
std::filesystem::path FolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(L".") : folder;
}

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

DWORD Attributes(const std::filesystem::path& path) {
    return ::GetFileAttributesW(path.c_str());
}

// Both codes count as "not there": a missing file, or a missing folder on the way to it.
bool IsMissing(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

}  // namespace

// wchar_t is 16 bits on Windows, so the code units copy one for one with no conversion.
std::filesystem::path PathFromUtf16(std::u16string_view text) {
    return std::filesystem::path(std::wstring(text.begin(), text.end()));
}

std::filesystem::path PathFromUtf8(std::string_view text) {
    return PathFromUtf16(Utf8ToUtf16(text));
}

std::u16string PathToUtf16(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    return std::u16string(wide.begin(), wide.end());
}

std::string PathToUtf8(const std::filesystem::path& path) {
    return Utf16ToUtf8(PathToUtf16(path));
}

// Reads up to `count` bytes from the start; a shorter file gives all it has. nullopt only when
// opening or reading fails, with `error` set; the Fd closes the descriptor on every path out.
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

// max_size() as the limit means reading until end of file.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error) {
    return ReadFileHead(path, std::string().max_size(), error);
}

// A path whose attributes cannot be read, missing or otherwise, counts as not read-only.
bool IsReadOnly(const std::filesystem::path& path) {
    const DWORD attributes = Attributes(path);
    return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool SetReadOnly(const std::filesystem::path& path, bool readOnly, std::string* error) {
    const DWORD attributes = Attributes(path);
    if (attributes == kNoAttributes) {
        FailSystem(error, "cannot change", path, ::GetLastError());
        return false;
    }
    // Only the read-only bit changes; every other attribute is kept. When the bit is already as
    // asked, no call is made and the result is true.
    const DWORD wanted = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY)
                                  : (attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    if (wanted != attributes && !::SetFileAttributesW(path.c_str(), wanted)) {
        FailSystem(error, "cannot change", path, ::GetLastError());
        return false;
    }
    return true;
}

// A path that is already missing counts as deleted; a folder is refused with EISDIR. The read-only
// attribute is cleared first because DeleteFileW refuses read-only files, and is put back if the
// delete still fails, so the file is left as it was found.
bool DeleteFileForce(const std::filesystem::path& path, std::string* error) {
    const DWORD attributes = Attributes(path);
    if (attributes == kNoAttributes) {
        const DWORD code = ::GetLastError();
        if (IsMissing(code)) {
            return true;
        }
        FailSystem(error, "cannot delete", path, code);
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        Fail(error, "cannot delete", path, EISDIR);
        return false;
    }
    const bool wasReadOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (wasReadOnly &&
        !::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
        FailSystem(error, "cannot delete", path, ::GetLastError());
        return false;
    }
    if (!::DeleteFileW(path.c_str())) {
        const DWORD code = ::GetLastError();
        if (IsMissing(code)) {
            return true;  // someone else removed it meanwhile
        }
        if (wasReadOnly) {
            ::SetFileAttributesW(path.c_str(), attributes);
        }
        FailSystem(error, "cannot delete", path, code);
        return false;
    }
    return true;
}

// Writes a new temporary file beside the target, forces it to disk, then moves it over the target
// in a single move. A missing target is created; an existing folder or read-only file is refused
// before anything is written.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error) {
    const DWORD attributes = Attributes(path);
    const bool exists = attributes != kNoAttributes;
    // GetFileAttributesW failed for a reason other than absence: report that code instead of
    // treating the target as new.
    if (!exists && !IsMissing(::GetLastError())) {
        FailSystem(error, "cannot write", path, ::GetLastError());
        return false;
    }
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        Fail(error, "cannot write", path, EISDIR);
        return false;
    }
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        Fail(error, "cannot write read-only file", path, EACCES);
        return false;
    }

    // The temporary file lives in the target's folder, so the final move stays on one volume.
    static std::atomic<unsigned> serial{0};
    // The temporary name is ".<target>.tmp-<pid>-<n>": the process id and the shared counter keep
    // writers in this and other processes apart. Example: "data.json" in process 4242 with the
    // counter at 0 gives ".data.json.tmp-4242-0".
    const std::filesystem::path folder = FolderOf(path);
    std::wstring stem =
        L"." + path.filename().native() + L".tmp-" + std::to_wstring(::GetCurrentProcessId());
    std::filesystem::path temp;
    int raw = -1;
    // _O_EXCL makes creation fail with EEXIST on a name already in use, so a leftover file is
    // never overwritten; the loop takes the next counter value, up to 100 times, and stops at once
    // on any other error.
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temp = folder / (stem + L"-" + std::to_wstring(serial.fetch_add(1)));
        raw = ::_wopen(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
        if (raw < 0 && errno != EEXIST) {
            break;
        }
    }
    if (raw < 0) {
        Fail(error, "cannot create a temporary file in", folder, errno);
        return false;
    }
    Fd fd(raw);

    // Closes the descriptor if it is still open, removes the partial temporary file and reports
    // against the target's path; it returns false so each failing step can return it directly.
    const auto abandon = [&](std::string_view what, int code) {
        if (fd.get() >= 0) {
            fd.Close();
        }
        ::DeleteFileW(temp.c_str());
        Fail(error, what, path, code);
        return false;
    };
    if (!WriteAll(fd.get(), bytes)) {
        return abandon("cannot write", errno);
    }
    // _commit flushes the file's data to disk before the move, so the target is replaced only by
    // content already written out.
    if (::_commit(fd.get()) != 0) {
        return abandon("cannot flush", errno);
    }
    // The close is checked as well, since a failing close means the written bytes may not all have
    // been stored.
    if (fd.Close() != 0) {
        return abandon("cannot write", errno);
    }
    if (exists) {
        // The new file takes over the old one's attributes (hidden, archive, ...).
        ::SetFileAttributesW(temp.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    // MOVEFILE_REPLACE_EXISTING lets the move replace the target, and MOVEFILE_WRITE_THROUGH
    // returns only once the move is on disk. On failure the temporary file is deleted and the
    // target keeps its old content.
    if (!::MoveFileExW(temp.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Taken before DeleteFileW, which can overwrite the thread's last error.
        const DWORD code = ::GetLastError();
        ::DeleteFileW(temp.c_str());
        FailSystem(error, "cannot replace", path, code);
        return false;
    }
    return true;
}

// Moves `source` onto `destination`, replacing a file there even when it is read-only. Empty paths
// fail with ENOENT, a missing source with the system's code, and a folder destination with EISDIR.
bool RenameReplacing(const std::filesystem::path& source, const std::filesystem::path& destination,
                     std::string* error) {
    if (source.empty() || destination.empty()) {
        Fail(error, "cannot rename", source, ENOENT);
        return false;
    }
    if (Attributes(source) == kNoAttributes) {
        FailSystem(error, "cannot rename", source, ::GetLastError());
        return false;
    }
    const DWORD target = Attributes(destination);
    if (target != kNoAttributes && (target & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        Fail(error, "cannot replace", destination, EISDIR);
        return false;
    }
    // The move refuses a read-only target: clear the attribute, and put it back when the move
    // fails so the destination stays as it was.
    const bool wasReadOnly = target != kNoAttributes && (target & FILE_ATTRIBUTE_READONLY) != 0;
    if (wasReadOnly &&
        !::SetFileAttributesW(destination.c_str(), target & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
        FailSystem(error, "cannot replace", destination, ::GetLastError());
        return false;
    }
    if (!::MoveFileExW(source.c_str(), destination.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = ::GetLastError();
        if (wasReadOnly) {
            ::SetFileAttributesW(destination.c_str(), target);
        }
        FailSystem(error, "cannot rename", source, code);
        return false;
    }
    return true;
}

// Creates an empty file named `prefix` plus six characters drawn from the 62 letters and digits
// and returns its path, left on disk and closed; nullopt after 100 names that all exist, or at
// once on any other creation error.
std::optional<std::filesystem::path> CreateUniqueFile(const std::filesystem::path& folder,
                                                      std::string_view prefix) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> serial{0};
    const std::wstring start = PathFromUtf8(prefix).native();
    // The seed mixes the uptime in milliseconds with the process id in the high 32 bits, so
    // processes starting at the same moment still draw different names.
    unsigned long long seed = ::GetTickCount64() ^ (ULONGLONG{::GetCurrentProcessId()} << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Each attempt steps the generator and adds the shared counter, so threads of one process
        // draw apart; the low 16 bits are dropped below.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL + serial.fetch_add(1);
        std::wstring name = start;
        unsigned long long bits = seed >> 16;
        // Six base-62 digits of `bits`, lowest first, giving 62^6 (about 5.7e10) names per prefix.
        for (int i = 0; i < 6; ++i) {
            name += static_cast<wchar_t>(kLetters[bits % (sizeof(kLetters) - 1)]);
            bits /= sizeof(kLetters) - 1;
        }
        const std::filesystem::path candidate = folder / name;
        const int fd =
            ::_wopen(candidate.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                     _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            ::_close(fd);
            return candidate;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace ludora
