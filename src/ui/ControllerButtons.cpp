#include "ui/ControllerButtons.h"

#include "ui/Palette.h"

#include <QHash>

namespace quelm {

std::optional<QColor> buttonColor(const QString& label) {
    static const QColor a = sRGBColor(0.36, 0.76, 0.12);
    static const QColor b = sRGBColor(0.88, 0.15, 0.11);
    static const QColor x = sRGBColor(0.12, 0.45, 0.91);
    static const QColor y = sRGBColor(0.96, 0.76, 0.10);
    if (label.size() != 1) return std::nullopt;
    switch (label.at(0).unicode()) {
    case u'A': return a;
    case u'B': return b;
    case u'X': return x;
    case u'Y': return y;
    default: return std::nullopt;
    }
}

QStringList hintButtonPieces(const QString& button) {
    // Only the space character separates; other blanks belong to a label.
    return button.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

namespace {
// The key that does what a pad button does in Big Picture and the guide; empty for none.
QString keyFor(const QString& piece) {
    static const QHash<QString, QString> keys = {
        {QStringLiteral("A"), QStringLiteral("⏎")},     {QStringLiteral("B"), QStringLiteral("Esc")},
        {QStringLiteral("X"), QStringLiteral("X")},     {QStringLiteral("Y"), QStringLiteral("Y")},
        {QStringLiteral("LB"), QStringLiteral("Q")},    {QStringLiteral("RB"), QStringLiteral("E")},
        {QStringLiteral("◀"), QStringLiteral("←")},     {QStringLiteral("▶"), QStringLiteral("→")},
        {QStringLiteral("▲"), QStringLiteral("↑")},     {QStringLiteral("▼"), QStringLiteral("↓")},
        {QStringLiteral("≡"), QStringLiteral("Menu")},  {QStringLiteral("LT"), QStringLiteral("PgUp")},
        {QStringLiteral("RT"), QStringLiteral("PgDn")},
    };
    return keys.value(piece);
}
} // namespace

QString hintButtonWithKeys(const QString& button) {
    const QStringList pieces = hintButtonPieces(button);
    // The guide's chord (View and Menu together) is one key combination.
    const QString chordKeys = QStringLiteral("Ctrl+Esc");
    if (pieces.size() >= 2 && pieces[0] == QStringLiteral("⧉") && pieces[1] == QStringLiteral("≡"))
        return pieces.contains(chordKeys) ? button : button + QLatin1Char(' ') + chordKeys;
    QStringList keys;
    for (const QString& piece : pieces) {
        const QString key = keyFor(piece);
        // A hint that shows its keys already keeps them once.
        if (!key.isEmpty() && !pieces.contains(key) && !keys.contains(key)) keys << key;
    }
    return keys.isEmpty() ? button : (pieces + keys).join(QLatin1Char(' '));
}

QString hintButtonShown(const QString& button, bool keys) { return keys ? hintButtonWithKeys(button) : button; }

QColor hintBadgeFill(const QString& piece) {
    if (const auto color = buttonColor(piece)) return *color;
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.14f);
}

QColor hintBadgeLabelColor(const QString& piece) {
    if (piece == QLatin1String("Y")) return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.8f);
    if (buttonColor(piece)) return QColor(Qt::white);
    return Palette::nearWhite();
}

} // namespace quelm
