/*
 * A QLabel with a fixed heading font, plain text and no wrapping; nothing else here changes it.
 */
#include "ui/views/SectionTitle.h"

#include "ui/views/Theme.h"

namespace quelm {

SectionTitle::SectionTitle(const QString& title, QWidget* parent)
    : QLabel(title, parent) {
    setFont(Fonts::rounded(22, QFont::ExtraBold)); // heavy
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

} // namespace quelm
