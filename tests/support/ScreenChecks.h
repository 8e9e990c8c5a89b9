#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractScrollArea;
class QWidget;

namespace quelm::test {

// Checks of a shown screen as a user would look at it. Each answers a list of problems, one line each,
// naming the widget by its path from the root (class and object name); empty when the screen is right.
// Only shown widgets are looked at.
//
// Texts (`cutTexts`): every widget is painted on its own into a recording device, and every run of text
// it draws must lie inside the widget and inside the clip its painting sets (a text cut at an edge, a
// wrapped line below the widget's bottom, a word wider than its line). Texts drawn by item views must
// lie inside their item (the viewport's own edges may cut an item scrolled partly out of sight). Two
// lines must not split a word of the text they were drawn from (the widget's label, button text,
// accessible name or tooltip, or an item's text): where that text holds the end of one line and the start
// of the next joined, letter to letter, a word was broken mid-way. Elided texts pass: they are drawn
// whole, "…" included, inside their frame. The icon font's symbols are not texts.
//
// Children (`strayChildren`): a shown widget must lie inside its shown parent (a scroll area's content
// excepted: it is meant to be larger than its viewport, though wider only when the area scrolls sideways; and the decorations drawn behind an element,
// which reach past it on purpose).
//
// Layouts (`overlappingSiblings`): two shown widgets placed side by side by one layout never cover each
// other (a stacked layout's pages excepted).
//
// Decorations (`cutDecorations`): a shadow or glow drawn behind an element (an Underlay) reaches past the
// element on purpose, and must not be cut by a widget it lies in: where it draws visibly (its pixels at
// least 1/16 opaque), each of its ancestors up to the root holds it (a scroll area's viewport may cut what
// is scrolled out of sight).
//
// `skip` leaves a widget and everything in it out of the checks (a view that scrolls its own painted
// items, whose edges cut what is scrolled out of view).
//
// The root need not be shown: its children are looked at when they are not hidden, as a render of the
// root would draw them. Call the checks after the tree was shown or rendered, so its layouts placed it.
using SkipWidget = std::function<bool(const QWidget&)>;

QStringList cutTexts(const QWidget& root, const SkipWidget& skip = {});
QStringList strayChildren(const QWidget& root, const SkipWidget& skip = {});
QStringList overlappingSiblings(const QWidget& root, const SkipWidget& skip = {});
// The three above.
QStringList screenProblems(const QWidget& root, const SkipWidget& skip = {});
// Fails the running test, naming `what`, with every problem screenProblems finds (for render tests).
void expectScreenFits(const QWidget& root, const QString& what, const SkipWidget& skip = {});
// The decorations check, for the screens whose shadows and glows are looked at.
QStringList cutDecorations(const QWidget& root, const SkipWidget& skip = {});

// Shortened texts (`elidedWithRoom`): a text drawn cut short with "…" (a longer text of the widget, its
// label's text, accessible name or tooltip, goes on where the drawn one stops) although its label had
// room to show more: a word-wrapping label, which grows a line rather than cut, or a fitting label whose
// height holds another line under the lines it drew.
QStringList elidedWithRoom(const QWidget& root, const SkipWidget& skip = {});
// Covered texts (`coveredTexts`): a text one widget draws must not lie under a widget drawn above it (a
// child of it, a later sibling of it or of one of its parents) where that widget paints (its pixels at least 1/5
// opaque). A layer as large as its parent (a page, a sheet's shade over the window) is meant to lie over
// what is under it, and so is what `floats` names (a banner over the page), with the shadow drawn under
// it: those are not looked at as covering, though their own texts are.
QStringList coveredTexts(const QWidget& root, const SkipWidget& skip = {}, const SkipWidget& floats = {});

// The share of an image's pixels in `area` close to `colour` (each channel within `tolerance`): for a
// render test that checks a colour the screen must show, or must not.
double shareOfColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 24);

// Every text drawn by one widget alone (its children left out), as drawn, in drawing order.
QStringList drawnTexts(const QWidget& widget);

// What the top-level `window` shows now: the pixels of its backing store as the last paints and scrolls
// left them (not a fresh render).
QImage shownPixels(QWidget& window);
// What `window` shows once all of it is painted again.
QImage freshPixels(QWidget& window);
// Compares what `window` shows with a fresh paint of it: empty when they are the same (each colour within
// 3 of 255: gradients painted over different areas round apart), otherwise where they differ. Both images and their difference are written to the test output folder under `name`.
QString staleShownPixels(QWidget& window, const QString& name);
// Scrolls `area` down by `steps` wheel steps (as a mouse wheel does), then compares what its window shows
// with a fresh paint at that scroll position, as staleShownPixels does. A problem too when the page does
// not move at all although it has room to scroll.
QString staleAfterScrolling(QAbstractScrollArea& area, const QString& name, int steps = 3);

} // namespace quelm::test
