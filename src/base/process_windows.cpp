/*
 * The Windows side of the process helpers, all in UTF-16: the executable's path from
 * GetModuleFileNameW with a growing buffer, the arguments split again from the wide command line,
 * and CreateProcessW with a command line quoted so the child's C runtime splits it back into the
 * same arguments.
 */
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "base/file_util.h"
#include "base/process.h"
#include "base/text.h"

namespace ludora {

namespace {

// One argument quoted the way the C runtime splits a command line: backslashes are literal
// except before a quote, where they (and the quote) are escaped.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    // An empty argument must be quoted or it would vanish from the line; one with no blank or
    // quote goes in as it is.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // Before a quote, n backslashes become 2n+1: a, backslash, quote, b becomes a, three
            // backslashes, quote, b, which splits back into one backslash and a literal quote.
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    // Trailing backslashes are doubled so the closing quote is not escaped: "my dir\" is written
    // as "my dir\\" inside quotes.
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

std::wstring Wide(const std::string& utf8) {
    const std::u16string text = Utf8ToUtf16(utf8);
    return std::wstring(text.begin(), text.end());
}

}  // namespace

std::filesystem::path ExecutablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A length equal to the buffer size means the name was cut short; the buffer doubles and
        // the call repeats.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide == nullptr || count != argc) {
        // Not the command line main was given: keep main's own arguments.
        if (wide != nullptr) {
            ::LocalFree(wide);
        }
        for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
            arguments.emplace_back(argv[i]);
        }
        return arguments;
    }
    for (int i = 0; i < count; ++i) {
        // Each UTF-16 argument goes through a path to PathToUtf8, the same conversion file names
        // use.
        arguments.push_back(PathToUtf8(std::filesystem::path(wide[i])));
    }
    ::LocalFree(wide);
    return arguments;
}

bool StartDetached(const std::filesystem::path& program, const std::string& argv0,
                   const std::vector<std::string>& arguments) {
    std::wstring line;
    AppendQuoted(line, Wide(argv0));
    for (const std::string& argument : arguments) {
        line += L' ';
        AppendQuoted(line, Wide(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // The program is named apart, so the quoted line only supplies argv[0] and the arguments; no
    // handles are inherited. Both returned handles are closed, so the child runs on untracked.
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

}  // namespace ludora
