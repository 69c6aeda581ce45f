// The once-per-run update check: compares v.cnf with the server's /pcupdate/version.txt and,
// for a newer version, hands the version file to "Upgrader.exe" and ends the program.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ludora {

inline constexpr int kUpdateExitCode = 2019;

// The installed version from "v.cnf" in the current directory (UTF-16LE, optional byte-order
// mark); 0 when the file is missing or too short.
int LocalVersion(const std::filesystem::path& file = "v.cnf");

// The version file's first line that is not a comment (";" after leading white space), with
// its line ends turned into "\n"; nothing when every line is a comment.
std::optional<std::u16string> VersionLine(std::u16string_view versionFile);

// What the updater finds in its instruction file: "1|host\r\n" and the version file.
std::u16string UpdateInstructions(std::u16string_view host, std::u16string_view versionFile);

class UpdateCheck {
public:
    // Asks "新版本已发布, 是否立即升级?" (Yes: true). The user-interface layer installs the message
    // box; until it does, the optional update is declined. It runs on the thread whose server
    // search succeeded, under the discovery lock: off the user-interface thread (a heartbeat's
    // search) it should decline rather than wait for that thread, which may be waiting for the
    // lock or for the heartbeat to stop.
    using Question = std::function<bool()>;
    static void SetQuestion(Question question);

    explicit UpdateCheck(std::u16string host);

    // Every failure ends the check silently; a started updater ends the process.
    void Run();

    // Where the instruction file goes; empty: the platform's temporary folder.
    std::filesystem::path m_tempFolder;
    // Ends the process once the updater runs; tests record the code instead.
    std::function<void(int)> m_exit;
    // The instruction file written by the last run (for tests and diagnostics).
    std::filesystem::path m_instructionFile;

private:
    bool StartUpdater(const std::filesystem::path& instructions) const;

    std::u16string m_host;
};

}  // namespace ludora
