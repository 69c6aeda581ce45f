#include "base/csv.h"

#include "base/text.h"

namespace ludora {

namespace {

// "-12", "+3.5", "-0.75": signed decimals that spreadsheets read as numbers.
bool IsPlainNumber(std::u16string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9') {
            digits = true;
        } else if (text[i] == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

bool StartsLikeFormula(std::u16string_view text) {
    if (text.empty()) {
        return false;
    }
    switch (text.front()) {
        case u'=':
        case u'+':
        case u'-':
        case u'@':
        case u'\t':
        case u'\r':
            return !IsPlainNumber(text);
        default:
            return false;
    }
}

}  // namespace

std::string CsvField(std::u16string_view text) {
    std::string field = Utf16ToUtf8(text);
    if (StartsLikeFormula(text)) {
        field.insert(0, 1, '\'');
    }
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

std::string CsvDocument(const std::vector<CsvRow>& rows) {
    std::string document = "\xEF\xBB\xBF";
    for (const CsvRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i != 0) {
                document += ',';
            }
            document += CsvField(row[i]);
        }
        document += "\r\n";
    }
    return document;
}

}  // namespace ludora
