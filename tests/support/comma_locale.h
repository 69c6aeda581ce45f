// Runs a test with a process locale whose decimal mark is a comma (German), as the
// application object sets it from a German user's environment, and puts "C" back afterwards.
// Where the machine lacks the locale it is compiled into a temporary folder with localedef;
// where that is impossible too, Active() is false and the test should skip.
#pragma once

#include <locale.h>
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "env_var.h"
#include "temp_folder.h"

namespace ludora::test {

class CommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    CommaLocale() {
        if (setlocale(LC_ALL, kName) == nullptr) {
            Generate();
            m_active = setlocale(LC_ALL, kName) != nullptr;
        } else {
            m_active = true;
        }
        // Only a locale that really writes "0,5" shows anything.
        m_active = m_active && std::string(localeconv()->decimal_point) == ",";
    }
    ~CommaLocale() {
        setlocale(LC_ALL, "C");
        if (m_oldLocPath) {
            SetEnvVar("LOCPATH", m_oldLocPath->c_str());
        } else if (m_folder) {
            UnsetEnvVar("LOCPATH");
        }
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return m_active; }

private:
    void Generate() {
        m_folder.emplace();
        const std::string target = (m_folder->Path() / kName).string();
        const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            return;
        }
        if (const char* old = std::getenv("LOCPATH")) {
            m_oldLocPath = old;
        }
        SetEnvVar("LOCPATH", m_folder->Path().string().c_str());
    }

    bool m_active = false;
    std::optional<TempFolder> m_folder;
    std::optional<std::string> m_oldLocPath;
};

}  // namespace ludora::test
