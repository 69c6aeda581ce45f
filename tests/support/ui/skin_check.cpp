/*
 * Builds the skin folder path from the source root fixed at build time and lists that folder's XML
 * layouts through Qt. CheckLayoutNames first validates a layout with the dialog builder, then
 * looks up each required control name among the names the layout declares.
 */
#include "support/ui/skin_check.h"

#include <QDir>
#include <QString>
#include <algorithm>

#include "base/text.h"
#include "ui/dialog_builder.h"

#ifndef LUDORA_SOURCE_DIR
#error "LUDORA_SOURCE_DIR must name the source tree"
#endif

namespace ludora::testing {

std::u16string SkinDir() {
    return Utf8ToUtf16(LUDORA_SOURCE_DIR "/skin/");
}

std::vector<std::u16string> SkinLayouts() {
    std::vector<std::u16string> out;
    QDir dir(QString::fromStdU16String(SkinDir()));
    // Only plain files matching *.xml are listed, sorted by name, and only their bare file names
    // are kept, not full paths.
    for (const QString& f : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        out.push_back(f.toStdU16String());
    }
    return out;
}

std::string CheckLayoutNames(const std::u16string& layout,
                             std::initializer_list<const char16_t*> names) {
    std::string problems;
    std::u16string error;
    // A layout that fails validation gives back its single error line at once, and none of its
    // names are checked.
    if (!CDialogBuilder::Validate(layout, &error)) {
        return Utf16ToUtf8(layout) + ": " + Utf16ToUtf8(error) + "\n";
    }
    std::vector<std::u16string> present = CDialogBuilder::ListControlNames(layout);
    for (const char16_t* n : names) {
        if (std::find(present.begin(), present.end(), n) == present.end()) {
            problems += Utf16ToUtf8(layout) + ": no control named \"" + Utf16ToUtf8(n) + "\"\n";
        }
    }
    return problems;
}

}  // namespace ludora::testing
