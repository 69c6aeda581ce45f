/*
 * Compares the installed version with the server's version file and, when the server's is newer,
 * writes an instruction file, starts the updater and ends the process. Run fetches the file, picks
 * its first non-comment line, splits it on "|" and compares field 0 with LocalVersion. For an
 * optional update (field 3 is "0") it asks the installed Question. The instructions go into a new
 * UTF-16LE file in the temporary folder, and the process ends only if the updater started.
 */
#include "net/update_check.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "base/file_util.h"
#include "base/process.h"
#include "base/text.h"
#include "net/http_task.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"

namespace ludora {

namespace {

std::mutex g_questionLock;
UpdateCheck::Question g_question;

bool Ask() {
    UpdateCheck::Question question;
    {
        std::lock_guard lock(g_questionLock);
        question = g_question;
    }
    // Without an installed question, an optional update is declined.
    return question ? question() : false;
}

std::u16string_view TrimLeft(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() &&
           (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) {
        ++i;
    }
    return text.substr(i);
}

}  // namespace

int LocalVersion(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char bytes[127];
    in.read(bytes, sizeof bytes);
    const std::streamsize got = in.gcount();
    if (got < 2) {
        return 0;
    }
    std::u16string text;
    // A trailing odd byte is dropped. For example, FF FE 33 00 gives U+FEFF then "3", and once the
    // mark is removed the version is 3.
    for (std::streamsize i = 0; i + 1 < got; i += 2) {
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    if (!text.empty() && text.front() == u'\uFEFF') {
        text.erase(0, 1);
    }
    return ToInt(text);
}

std::optional<std::u16string> VersionLine(std::u16string_view versionFile) {
    const std::u16string text = ReplaceAll(versionFile, u"\r\n", u"\n");
    for (std::u16string_view line : Split(text, u'\n')) {
        std::u16string_view kept = TrimLeft(line);
        // A blank line is not a comment, so it ends the search and is returned as an empty text.
        if (kept.empty() || kept.front() != u';') {
            return std::u16string(kept);
        }
    }
    return std::nullopt;
}

std::u16string UpdateInstructions(std::u16string_view host, std::u16string_view versionFile) {
    return Format("1|%s\r\n%s", std::u16string(host), ReplaceAll(versionFile, u"\r\n", u"\n"));
}

void UpdateCheck::SetQuestion(Question question) {
    std::lock_guard lock(g_questionLock);
    g_question = std::move(question);
}

UpdateCheck::UpdateCheck(std::u16string host)
    : m_exit([](int code) { std::_Exit(code); }), m_host(std::move(host)) {}

void UpdateCheck::Run() {
    HttpTask fetch(0, 0);
    fetch.m_host = m_host;
    fetch.m_path = u"/pcupdate/version.txt";
    fetch.m_secure = 1;
    fetch.m_port = 443;
    fetch.m_verb = u"GET";
    fetch.m_mayRepeat = !RequestChangesState(fetch.m_verb, fetch.m_path, u"");
    if (RunAndWait(fetch) != kWaitCompleted) {
        return;
    }
    const std::u16string versionFile = fetch.ReplyText();
    const std::optional<std::u16string> line = VersionLine(versionFile);
    if (!line) {
        return;
    }
    const ReplyFields fields = Split(*line, u'|');
    // Fields 0 and 3 are read below, so a shorter line is ignored.
    if (fields.size() < 4) {
        return;
    }
    if (LocalVersion() >= ToInt(fields[0])) {
        return;
    }
    // Any field 3 other than "0" updates without asking.
    if (fields[3] == u"0" && !Ask()) {
        return;
    }

    std::error_code error;
    std::filesystem::path folder =
        m_tempFolder.empty() ? std::filesystem::temp_directory_path(error) : m_tempFolder;
    // The updater takes no longer folder than the Windows path limit.
    const std::u16string folderText = PathToUtf16(folder);
    // error can only be set when the temporary folder was looked up.
    if (error || folderText.empty() || folderText.size() > 260) {
        return;
    }
    const std::optional<std::filesystem::path> name = CreateUniqueFile(folder, "UP_");
    if (!name) {
        return;
    }
    const std::u16string instructions = UpdateInstructions(m_host, versionFile);
    std::string bytes;
    // Written as UTF-16LE without a byte-order mark.
    for (char16_t unit : instructions) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    {
        std::ofstream out(*name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            return;
        }
    }
    m_instructionFile = *name;
    if (StartUpdater(m_instructionFile)) {
        // If the updater does not start, the program goes on and the instruction file stays
        // behind.
        m_exit(kUpdateExitCode);
    }
}

bool UpdateCheck::StartUpdater(const std::filesystem::path& instructions) const {
    std::error_code error;
    // Looked up in the current directory, like v.cnf.
    const std::filesystem::path program = std::filesystem::current_path(error) / "Upgrader.exe";
    if (error) {
        return false;
    }
    return StartDetached(program, "Upgrader.exe", {PathToUtf8(instructions)});
}

}  // namespace ludora
