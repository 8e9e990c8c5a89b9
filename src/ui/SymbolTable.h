#pragma once

#include "platform/ServiceReplacement.h"

#include <QList>
#include <QString>
#include <optional>

namespace quelm {

// The symbol names the screens use ("gearshape.fill", "person.2.fill", …) mapped to glyphs of the icon
// font, Material Icons from Debian's fonts-material-design-icons-iconfont package, loaded at run time
// from its installed path.
struct SymbolGlyph {
    const char* name; // the symbol name the screens use
    char32_t codepoint; // the icon font's glyph
};

// Every mapped symbol, in table order.
const QList<SymbolGlyph>& symbolTable();
// The glyph of a symbol name (exact match), or nothing for a name the table does not know.
std::optional<char32_t> symbolCodepoint(const QString& name);

// For a filled-circle symbol the font has no glyph of (such as "line.3.horizontal.circle.fill"): the glyph
// whose mark is cut out of a disc of the symbol's colour. Nothing for every other name.
std::optional<char32_t> cutOutSymbolCodepoint(const QString& name);

// Where the icon font is installed. Tests put another file in its place (test::ScopedService).
struct IconFontFile {
    QString path = QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
    static inline ServiceReplacement<IconFontFile> replacement;
};
QString iconFontPath();
// The icon font's family after loading it once from its path (needs a GUI application); empty when the
// file is absent or cannot be loaded, which is logged once: symbols are then drawn as plain marks.
QString iconFontFamily();

} // namespace quelm
