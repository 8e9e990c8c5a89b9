#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

namespace quelm {

// One row of the "Why an Xbox controller?" panel. `keys` says what is drawn left of the title.
struct WhyXboxRow {
    struct Keys {
        enum class Kind { menuGlyph, shareGlyph, faceButtons, symbol };
        Kind kind;
        double size; // the glyph's size, or the symbol's point size
        QString symbol; // Kind::symbol only
        QColor color; // Kind::symbol only
    };
    QUuid id = QUuid::createUuid();
    Keys keys;
    QString title; // translated
    QString text; // translated
};

// The face buttons of the third row, in order.
inline const QStringList& whyXboxFaceButtons() {
    static const QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X"),
                                     QStringLiteral("Y")};
    return letters;
}

// The five rows, in order, made anew on every call.
QList<WhyXboxRow> whyXboxRows();

// The controller maker's product page of the Xbox Wireless Controller, which the panel, the controller
// banner and the top bar's badge open.
const QUrl& controllerPageURL();

} // namespace quelm
