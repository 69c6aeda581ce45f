// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ludora::test {

// Writes `bytes` to `path` as they are, replacing what was there.
inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    // If the file cannot be opened the stream is left failed and the write does nothing; no
    // exception is raised.
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class TempFolder {
public:
    TempFolder() {
        // A new folder under a name nobody holds (what mkdtemp does, on both systems).
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        // create_directory returns false when the name already exists, so a clash just draws six
        // new characters. Other failures throw from create_directory itself. After 100 clashes the
        // constructor gives up.
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = "ludora-";
            for (int i = 0; i < 6; ++i) {
                // Each character is one of the 36 letters and digits. sizeof counts the array's
                // terminating zero, hence the minus one.
                name += kLetters[random() % (sizeof(kLetters) - 1)];
            }
            if (std::filesystem::create_directory(base / name)) {
                m_path = base / name;
                return;
            }
        }
        throw std::runtime_error("cannot make a temporary folder");
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor. m_path
    // is always set, because the constructor either sets it or throws.
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    void Write(std::string_view name, std::string_view bytes) const {
        WriteFile(m_path / name, bytes);
    }
    // A missing or unreadable file gives an empty string rather than an error.
    std::string Read(std::string_view name) const {
        std::ifstream in(m_path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }
    bool Exists(std::string_view name) const { return std::filesystem::exists(m_path / name); }
    // Removes only the write bits for owner, group and others and leaves every other permission as
    // it was.
    void MakeReadOnly(std::string_view name) const {
        std::filesystem::permissions(m_path / name,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
    }

private:
    std::filesystem::path m_path;
};

}  // namespace ludora::test
