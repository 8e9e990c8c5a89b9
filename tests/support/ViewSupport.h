#pragma once

#include "l10n/Localization.h"
#include "support/ScreenChecks.h"
#include "support/TestSupport.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace quelm::test {

// The widget with its children rendered on the window's near-black background, `margin` pixels around.
// What is rendered is checked too, as a user would look at it (see `screenProblems`): no text cut or
// broken inside a word, nothing outside what holds it, nothing laid over its neighbour.
// `skip` leaves widgets out of the check, as screenProblems does.
inline QImage renderOnDark(QWidget& widget, int margin = 16, const SkipWidget& skip = {}) {
    QImage image(widget.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    image.fill(Palette::nearBlack());
    QPainter p(&image);
    widget.render(&p, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    p.end();
    expectScreenFits(widget, QStringLiteral("rendering %1").arg(QString::fromLatin1(widget.metaObject()->className())),
                     skip);
    return image;
}

// Saves what `widget` shows (as grab() gives it) as `name` in the output folder, after checking it as
// renderOnDark does. True when the picture was written.
inline bool saveChecked(QWidget& widget, const QString& name, const SkipWidget& skip = {}) {
    const QImage image = widget.grab().toImage();
    expectScreenFits(widget, name, skip);
    return !image.isNull() && image.save(outputDir() + QLatin1Char('/') + name);
}

// The texts a widget tree shows or names (labels, buttons, accessible names, tooltips) that German
// translates but that are still in English: a text looked up the wrong way.
inline QStringList untranslatedTexts(const QWidget& root) {
    const TranslationTable& german = germanTranslations();
    static const QSet<QString> germanTexts = [&] {
        QSet<QString> texts;
        for (const QString& text : german) texts.insert(text);
        return texts;
    }();
    QStringList out;
    // A German text that happens to be spelt like an English key ("Profile") is German.
    const auto check = [&](const QString& text) {
        const auto it = german.constFind(text);
        if (it != german.constEnd() && *it != text && !germanTexts.contains(text)) out << text;
    };
    for (const QWidget* w : root.findChildren<QWidget*>()) {
        check(w->accessibleName());
        check(w->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(w)) check(label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) check(button->text());
    }
    out.removeDuplicates();
    return out;
}

// How far two pictures of the same size are apart: the largest difference of a red, green or blue
// channel over all their pixels (0 when they look the same).
inline int channelsApart(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            worst = std::max(
                {worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
        }
    return worst;
}

} // namespace quelm::test
