#include "support/ScreenChecks.h"

#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStackedLayout>
#include <QTextItem>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quelm::test {

namespace {

// The icon font's glyphs (the private use area) are symbols, not text.
bool isSymbol(const QString& text) {
    for (const QChar c : text)
        if (!c.isSpace() && c.category() != QChar::Other_PrivateUse && !c.isSurrogate()) return false;
    return true;
}

// One run of text as a widget drew it, in the widget's coordinates.
struct DrawnText {
    QString text;
    QFont font;
    QRectF ink; // where its letters go: from the capital height above the baseline to most of the descent
    double baseline; // in the widget
    QRectF allowed; // what it may cover: the widget (or its item) within the clip its painting set
};

// A paint engine that draws nothing and keeps every text run with where it lands.
class RecordingEngine final : public QPaintEngine {
public:
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures) {}

    QList<DrawnText> texts;
    QRectF bounds;
    const QAbstractItemView* itemView = nullptr; // the view whose viewport is painted, if any

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QString text = item.text();
        if (text.trimmed().isEmpty() || isSymbol(text)) return;
        const QPainter* p = painter();
        const QTransform toDevice = p ? p->deviceTransform() : QTransform();
        const QFontMetricsF metrics(item.font());
        QString shown = text;
        while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);
        const double width = metrics.horizontalAdvance(shown);
        const QRectF logical(at.x(), at.y() - metrics.capHeight(), width,
                             metrics.capHeight() + metrics.descent() * 0.6);
        const QRectF ink = toDevice.mapRect(logical);
        QRectF allowed = bounds;
        if (itemView) {
            const QModelIndex index = itemView->indexAt(QPoint(int(ink.left()) + 1, int(ink.center().y())));
            if (index.isValid()) allowed = QRectF(itemView->visualRect(index));
        }
        if (p && p->hasClipping()) allowed &= toDevice.mapRect(p->clipBoundingRect());
        // An item view's viewport cuts the items scrolled partly out of sight, as it should.
        if (!itemView && !systemClip().isEmpty()) allowed &= QRectF(systemClip().boundingRect());
        texts.append({text, item.font(), ink, toDevice.map(at).y(), allowed});
    }
};

// A device of a widget's size and resolution that records what is drawn on it.
class RecordingDevice final : public QPaintDevice {
public:
    RecordingDevice(const QWidget& widget)
        : size_(widget.size()),
          dpiX_(widget.logicalDpiX()),
          dpiY_(widget.logicalDpiY()) {
        engine_.bounds = QRectF(QPointF(0, 0), QSizeF(size_));
    }
    QPaintEngine* paintEngine() const override { return &engine_; }
    RecordingEngine& engine() const { return engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return qRound(size_.width() * 25.4 / dpiX_);
        case PdmHeightMM: return qRound(size_.height() * 25.4 / dpiY_);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return dpiX_;
        case PdmDpiY:
        case PdmPhysicalDpiY: return dpiY_;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    QSize size_;
    int dpiX_;
    int dpiY_;
    mutable RecordingEngine engine_;
};

QString describe(const QWidget& widget) {
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty()) name += QLatin1Char('#') + widget.objectName();
    return name;
}

QString pathOf(const QWidget& widget, const QWidget& root) {
    QStringList parts;
    for (const QWidget* w = &widget; w; w = w->parentWidget()) {
        // Keep the path short: the named widgets and the widget itself.
        if (w == &widget || !w->objectName().isEmpty()) parts.prepend(describe(*w));
        if (w == &root) break;
    }
    return parts.join(QLatin1Char('/'));
}

QString rectText(const QRectF& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(qRound(r.x()))
        .arg(qRound(r.y()))
        .arg(qRound(r.width()))
        .arg(qRound(r.height()));
}

bool isScrollViewport(const QWidget& widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return area && area->viewport() == &widget;
}

// The shown widgets under `root` (itself included), leaving out skipped ones with everything in them.
void shownWidgets(const QWidget& widget, const QWidget& root, const SkipWidget& skip, QList<const QWidget*>& out) {
    if (&widget != &root && (widget.isWindow() || widget.isHidden())) return;
    if (skip && skip(widget)) return;
    out.append(&widget);
    for (const QObject* child : widget.children())
        if (const auto* w = qobject_cast<const QWidget*>(child)) shownWidgets(*w, root, skip, out);
}

bool wordCharacter(QChar c) { return c.isLetterOrNumber(); }

// The whole texts a widget may draw in pieces: its label's or button's text, its accessible name and
// description, its tooltip, and for an item view's viewport the items' texts.
QStringList sourceTexts(const QWidget& widget) {
    QStringList out;
    const auto add = [&](const QString& text) {
        if (!text.isEmpty()) out << text;
    };
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) add(label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) add(button->text());
    add(widget.accessibleName());
    add(widget.accessibleDescription());
    add(widget.toolTip());
    if (isScrollViewport(widget)) {
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget.parentWidget()); view && view->model()) {
            const QAbstractItemModel& model = *view->model();
            for (int row = 0; row < std::min(model.rowCount(), 2000); ++row) {
                const QModelIndex index = model.index(row, 0);
                add(index.data(Qt::DisplayRole).toString());
                add(index.data(Qt::ToolTipRole).toString());
                add(index.data(Qt::AccessibleTextRole).toString());
            }
        }
    }
    return out;
}

// Whether `first` and `next`, drawn as two lines, split a word of one of `sources`: somewhere the source
// has them joined without a break between a letter and a letter.
bool splitsAWord(const QString& first, const QString& next, const QStringList& sources) {
    QString end = first;
    while (!end.isEmpty() && end.back().isSpace()) end.chop(1);
    if (end.isEmpty() || next.isEmpty() || !wordCharacter(end.back()) || !wordCharacter(next.front())) return false;
    // The tail of the first line and the head of the next, as the source would hold them unbroken.
    const QString joined = end.right(12) + next.left(12);
    for (const QString& source : sources) {
        QString flat = source;
        flat.remove(QChar(0x200B));
        if (flat.contains(joined)) return true;
    }
    return false;
}

// The texts one widget draws, painted alone into a recording device.
QList<DrawnText> record(const QWidget& widget) {
    if (widget.width() <= 0 || widget.height() <= 0) return {};
    // A text field scrolls its text under the caret: what it hides is still there to read.
    if (qobject_cast<const QLineEdit*>(&widget)) return {};
    RecordingDevice device(widget);
    if (isScrollViewport(widget))
        device.engine().itemView = qobject_cast<const QAbstractItemView*>(widget.parentWidget());
    const_cast<QWidget&>(widget).render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return device.engine().texts;
}

} // namespace

QStringList drawnTexts(const QWidget& widget) {
    QStringList out;
    for (const DrawnText& t : record(widget)) out << t.text;
    return out;
}

QStringList cutTexts(const QWidget& root, const SkipWidget& skip) {
    QStringList problems;
    QList<const QWidget*> widgets;
    shownWidgets(root, root, skip, widgets);
    for (const QWidget* widget : widgets) {
        const QList<DrawnText> texts = record(*widget);
        QStringList sources;
        bool sourcesRead = false;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const DrawnText& t = texts[i];
            constexpr double tolerance = 1.0;
            const QRectF& a = t.allowed;
            if (a.isEmpty() || t.ink.left() < a.left() - tolerance || t.ink.right() > a.right() + tolerance ||
                t.ink.top() < a.top() - tolerance || t.ink.bottom() > a.bottom() + tolerance) {
                problems << QStringLiteral("%1: \"%2\" is cut (its letters %3, room %4)")
                                .arg(pathOf(*widget, root), t.text, rectText(t.ink), rectText(a));
            }
            if (i == 0) continue;
            // The line before this one, when this one goes on with the same paragraph.
            const DrawnText& before = texts[i - 1];
            const double spacing = QFontMetricsF(t.font).lineSpacing();
            const double down = t.baseline - before.baseline;
            if (before.font != t.font || down < spacing * 0.8 || down > spacing * 1.6) continue;
            if (!sourcesRead) {
                sources = sourceTexts(*widget);
                sourcesRead = true;
            }
            if (splitsAWord(before.text, t.text, sources)) {
                problems << QStringLiteral("%1: a word is broken between \"%2\" and \"%3\"")
                                .arg(pathOf(*widget, root), before.text, t.text);
            }
        }
    }
    return problems;
}

QStringList strayChildren(const QWidget& root, const SkipWidget& skip) {
    QStringList problems;
    QList<const QWidget*> widgets;
    shownWidgets(root, root, skip, widgets);
    for (const QWidget* widget : widgets) {
        if (widget == &root) continue;
        const QWidget* parent = widget->parentWidget();
        // A scroll area's content may be taller than its viewport, and wider only where the area scrolls
        // sideways: past a viewport without a horizontal scroll bar it is cut where no one can reach it.
        if (parent && isScrollViewport(*parent)) {
            const auto* area = static_cast<const QAbstractScrollArea*>(parent->parentWidget());
            // (A strip with neither bar, as a row of chips, is scrolled by the wheel or by dragging.)
            const bool strip = area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
            if (!strip && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && widget->x() >= 0 &&
                widget->geometry().right() > parent->rect().right() + 1 && parent->width() > 0 &&
                !qobject_cast<const QAbstractItemView*>(area)) {
                problems << QStringLiteral(
                                "%1 lies at %2, wider than its scroll area's %3 that does not scroll sideways")
                                .arg(pathOf(*widget, root), rectText(widget->geometry()), rectText(parent->rect()));
            }
            continue;
        }
        if (!parent || widget->width() <= 0 || widget->height() <= 0) continue;
        // A decoration drawn behind its element (a shadow, a glow) reaches past it on purpose.
        if (widget->inherits("quelm::Underlay")) continue;
        // A widget wholly outside its parent is parked there (a carousel's other pages), not cut.
        const QRect room = parent->rect().adjusted(-1, -1, 1, 1);
        if (parent->rect().intersects(widget->geometry()) && !room.contains(widget->geometry())) {
            problems << QStringLiteral("%1 lies at %2, outside its parent's %3")
                            .arg(pathOf(*widget, root), rectText(widget->geometry()), rectText(parent->rect()));
        }
    }
    return problems;
}

QStringList overlappingSiblings(const QWidget& root, const SkipWidget& skip) {
    QStringList problems;
    QList<const QWidget*> widgets;
    shownWidgets(root, root, skip, widgets);
    const QSet<const QWidget*> shown(widgets.begin(), widgets.end());
    for (const QWidget* widget : widgets) {
        const QLayout* layout = widget->layout();
        if (!layout || qobject_cast<const QStackedLayout*>(layout)) continue;
        // The widgets the layout places, those in its nested layouts included.
        // A grid may stack widgets in one cell on purpose (a badge over a picture): those are not compared.
        struct Placed {
            const QWidget* widget;
            const QGridLayout* grid;
            QRect cells;
        };
        QList<Placed> placed;
        const std::function<void(const QLayout&)> collect = [&](const QLayout& l) {
            if (qobject_cast<const QStackedLayout*>(&l)) return;
            const auto* grid = qobject_cast<const QGridLayout*>(&l);
            for (int i = 0; i < l.count(); ++i) {
                QLayoutItem* item = l.itemAt(i);
                if (const QWidget* child = item->widget(); child && shown.contains(child) && !child->isWindow()) {
                    QRect cells;
                    if (grid) {
                        int row = 0, column = 0, rows = 0, columns = 0;
                        grid->getItemPosition(i, &row, &column, &rows, &columns);
                        cells = QRect(column, row, columns, rows);
                    }
                    placed.append({child, grid, cells});
                } else if (const QLayout* nested = item->layout()) {
                    collect(*nested);
                }
            }
        };
        collect(*layout);
        for (qsizetype i = 0; i < placed.size(); ++i)
            for (qsizetype j = i + 1; j < placed.size(); ++j) {
                if (placed[i].grid && placed[i].grid == placed[j].grid && placed[i].cells.intersects(placed[j].cells))
                    continue;
                const QWidget* a = placed[i].widget;
                const QWidget* b = placed[j].widget;
                const QRect shared = a->geometry() & b->geometry();
                if (shared.width() > 1 && shared.height() > 1)
                    problems << QStringLiteral("%1 at %2 and %3 at %4 overlap")
                                    .arg(pathOf(*a, root), rectText(a->geometry()), pathOf(*b, root),
                                         rectText(b->geometry()));
            }
    }
    return problems;
}

QStringList cutDecorations(const QWidget& root, const SkipWidget& skip) {
    // A pixel this opaque shows on the dark window: a decoration cut across it leaves a straight edge.
    constexpr int kVisibleAlpha = 16;
    QStringList problems;
    QList<const QWidget*> widgets;
    shownWidgets(root, root, skip, widgets);
    for (const QWidget* widget : widgets) {
        if (widget == &root || !widget->inherits("quelm::Underlay") || widget->width() <= 0 || widget->height() <= 0)
            continue;
        // What it draws, alone on a transparent ground.
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const_cast<QWidget*>(widget)->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]) >= kVisibleAlpha) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        if (right < 0) continue;
        // Every ancestor clips it to its own frame, up to the root; a scroll area's viewport cuts what is
        // scrolled out of sight, as it should.
        QRect drawn(QPoint(left, top), QPoint(right, bottom));
        const QWidget* child = widget;
        for (const QWidget* ancestor = widget->parentWidget(); ancestor && !isScrollViewport(*ancestor);
             ancestor = ancestor->parentWidget()) {
            drawn.translate(child->pos());
            if (!ancestor->rect().contains(drawn)) {
                QStringList sides;
                if (drawn.left() < 0) sides << QStringLiteral("left");
                if (drawn.top() < 0) sides << QStringLiteral("top");
                if (drawn.right() > ancestor->rect().right()) sides << QStringLiteral("right");
                if (drawn.bottom() > ancestor->rect().bottom()) sides << QStringLiteral("bottom");
                problems << QStringLiteral("%1 draws at %2, cut at its %3 by %4's %5")
                                .arg(pathOf(*widget, root), rectText(drawn), sides.join(QStringLiteral(", ")),
                                     pathOf(*ancestor, root), rectText(ancestor->rect()));
                break;
            }
            if (ancestor == &root) break;
            child = ancestor;
        }
    }
    return problems;
}

namespace {

// Whether `drawn` was cut short with "…": one of `sources` holds the text before the "…" and goes on
// there with more than the ellipsis (a text that ends in "…" of its own, as "Locate…", is whole).
bool cutShort(const QString& drawn, const QStringList& sources) {
    const qsizetype at = drawn.indexOf(QChar(0x2026));
    if (at < 0) return false;
    const QString before = drawn.left(at).simplified();
    for (const QString& source : sources) {
        QString flat = source;
        flat.remove(QChar(0x200B));
        flat = flat.simplified();
        for (qsizetype from = 0; from <= flat.size();) {
            const qsizetype found = flat.indexOf(before, from);
            if (found < 0) break;
            qsizetype next = found + before.size();
            while (next < flat.size() && flat[next].isSpace()) ++next;
            if (next < flat.size() && flat[next] != QChar(0x2026)) return true;
            from = found + 1;
        }
    }
    return false;
}

} // namespace

QStringList elidedWithRoom(const QWidget& root, const SkipWidget& skip) {
    QStringList problems;
    QList<const QWidget*> widgets;
    shownWidgets(root, root, skip, widgets);
    for (const QWidget* widget : widgets) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        const bool wraps = label && label->wordWrap();
        const bool fitting = widget->inherits("quelm::FittingLabel");
        if (!wraps && !fitting) continue;
        const QList<DrawnText> texts = record(*widget);
        if (texts.isEmpty()) continue;
        const QStringList sources = sourceTexts(*widget);
        for (const DrawnText& t : texts) {
            if (!cutShort(t.text, sources)) continue;
            if (wraps) {
                problems << QStringLiteral("%1: \"%2\" is cut short in a label that wraps onto more lines")
                                .arg(pathOf(*widget, root), t.text);
                break;
            }
            // A fitting label cuts its last line when its lines run out: it may draw more than it drew,
            // and its height holds another line.
            const int maxLines = widget->property("maxLines").toInt();
            const double spacing = QFontMetricsF(t.font).lineSpacing();
            const qsizetype lines = texts.size();
            if (lines < maxLines && widget->height() + 1 >= spacing * double(lines + 1)) {
                problems << QStringLiteral("%1: \"%2\" is cut short on %3 line(s) where its %4 px hold %5")
                                .arg(pathOf(*widget, root), t.text)
                                .arg(lines)
                                .arg(widget->height())
                                .arg(int(widget->height() / spacing));
            }
            break;
        }
    }
    return problems;
}

QStringList coveredTexts(const QWidget& root, const SkipWidget& skip, const SkipWidget& floats) {
    // A pixel this opaque over a letter hides it or makes it hard to read.
    constexpr int kCoveringAlpha = 51;
    QStringList problems;
    QList<const QWidget*> widgets;
    shownWidgets(root, root, skip, widgets);
    const QSet<const QWidget*> shown(widgets.begin(), widgets.end());
    // What a widget draws with its children, alone on a transparent ground: made once per widget.
    QHash<const QWidget*, QImage> drawn;
    const auto drawing = [&](const QWidget* widget) -> const QImage& {
        auto it = drawn.find(widget);
        if (it != drawn.end()) return it.value();
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        if (widget->autoFillBackground()) image.fill(widget->palette().color(widget->backgroundRole()));
        const_cast<QWidget*>(widget)->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return drawn.insert(widget, image).value();
    };
    const auto inRoot = [&](const QWidget* widget) {
        return QRect(widget->mapTo(&root, QPoint(0, 0)), widget->size());
    };
    // What lies over others on purpose: a layer as large as its parent, what `floats` names, and the
    // decoration drawn under such a widget.
    const auto overOnPurpose = [&](const QWidget* widget) {
        if (widget->parentWidget() && widget->geometry().contains(widget->parentWidget()->rect())) return true;
        if (floats && floats(*widget)) return true;
        if (floats && widget->inherits("quelm::Underlay") && widget->parentWidget()) {
            // Its element is the widget stacked just over it.
            const QObjectList& siblings = widget->parentWidget()->children();
            for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(widget)) + 1; i > 0 && i < siblings.size(); ++i)
                if (const auto* element = qobject_cast<const QWidget*>(siblings[i])) return floats(*element);
        }
        return false;
    };
    for (const QWidget* widget : widgets) {
        if (widget == &root) continue;
        const QList<DrawnText> texts = record(*widget);
        if (texts.isEmpty()) continue;
        // The widgets drawn over it: its children, the later siblings of it and of each of its parents up
        // to the root (a layer as large as its parent excepted), and the part of it its parents leave in
        // sight.
        QList<const QWidget*> above;
        for (const QObject* child : widget->children())
            if (const auto* w = qobject_cast<const QWidget*>(child);
                w && shown.contains(w) && w->width() > 0 && w->height() > 0 && !overOnPurpose(w))
                above << w;
        QRect seen = inRoot(widget);
        for (const QWidget* w = widget; w != &root && w->parentWidget(); w = w->parentWidget()) {
            const QWidget* parent = w->parentWidget();
            seen &= inRoot(parent);
            const QObjectList& siblings = parent->children();
            for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i > 0 && i < siblings.size(); ++i) {
                const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
                if (!sibling || !shown.contains(sibling) || sibling->width() <= 0 || sibling->height() <= 0 ||
                    overOnPurpose(sibling))
                    continue;
                above << sibling;
            }
        }
        if (above.isEmpty()) continue;
        const QPoint origin = widget->mapTo(&root, QPoint(0, 0));
        for (const DrawnText& t : texts) {
            const QRect ink = t.ink.translated(origin).toAlignedRect() & seen;
            if (ink.isEmpty()) continue;
            for (const QWidget* over : above) {
                const QRect at = inRoot(over);
                if (!at.intersects(ink)) continue;
                const QImage& image = drawing(over);
                const QRect part = ink.translated(-at.topLeft()) & image.rect();
                int covered = 0;
                for (int y = part.top(); y <= part.bottom(); ++y) {
                    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                    for (int x = part.left(); x <= part.right(); ++x)
                        if (qAlpha(line[x]) >= kCoveringAlpha) ++covered;
                }
                // More than a speck: a fiftieth of the text, or an eighth of a letter's square.
                const int enough = std::min(ink.width() * ink.height() / 50, ink.height() * ink.height() / 8);
                if (covered >= std::max(4, enough)) {
                    problems << QStringLiteral("%1: \"%2\" at %3 lies under %4 at %5")
                                    .arg(pathOf(*widget, root), t.text, rectText(ink), pathOf(*over, root),
                                         rectText(at));
                    break;
                }
            }
        }
    }
    return problems;
}

QStringList screenProblems(const QWidget& root, const SkipWidget& skip) {
    return cutTexts(root, skip) + strayChildren(root, skip) + overlappingSiblings(root, skip);
}

void expectScreenFits(const QWidget& root, const QString& what, const SkipWidget& skip) {
    const QStringList problems = screenProblems(root, skip);
    EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n  "
                                    << problems.join(QStringLiteral("\n  ")).toStdString();
}

double shareOfColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
    const QRect inside = area & image.rect();
    if (inside.isEmpty()) return 0;
    qint64 close = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= tolerance &&
                std::abs(pixel.green() - colour.green()) <= tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= tolerance)
                ++close;
        }
    return double(close) / (qint64(inside.width()) * inside.height());
}

QImage shownPixels(QWidget& window) {
    QApplication::processEvents();
    QWindow* handle = window.windowHandle();
    if (!handle || !handle->screen()) return {};
    return handle->screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage freshPixels(QWidget& window) {
    window.repaint();
    return shownPixels(window);
}

QString staleShownPixels(QWidget& window, const QString& name) {
    // Nothing blinks between the two pictures.
    QApplication::setCursorFlashTime(0);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const QImage shown = shownPixels(window);
    const QImage fresh = freshPixels(window);
    if (shown.isNull() || fresh.isNull()) return QStringLiteral("%1: the window shows nothing").arg(name);
    if (shown.size() != fresh.size()) return QStringLiteral("%1: the window changed its size").arg(name);
    QImage difference(shown.size(), QImage::Format_RGB32);
    difference.fill(Qt::black);
    QRect where;
    qsizetype count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(difference.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            // Gradients painted over other areas may round a step apart; a stale picture is far off.
            constexpr int kSame = 3;
            if (std::abs(qRed(a[x]) - qRed(b[x])) <= kSame && std::abs(qGreen(a[x]) - qGreen(b[x])) <= kSame &&
                std::abs(qBlue(a[x]) - qBlue(b[x])) <= kSame)
                continue;
            d[x] = qRgb(255, 0, 255);
            where |= QRect(x, y, 1, 1);
            ++count;
        }
    }
    if (count == 0) return {};
    const QString base = outputDir() + QLatin1Char('/') + name;
    shown.save(base + QStringLiteral("-shown.png"));
    fresh.save(base + QStringLiteral("-fresh.png"));
    difference.save(base + QStringLiteral("-difference.png"));
    return QStringLiteral("%1: %2 pixels in %3 differ from a fresh paint").arg(name).arg(count).arg(rectText(where));
}

QString staleAfterScrolling(QAbstractScrollArea& area, const QString& name, int steps) {
    QWidget* window = area.window();
    QScrollBar* bar = area.verticalScrollBar();
    const int before = bar->value();
    QWidget* viewport = area.viewport();
    const QPoint centre = viewport->rect().center();
    for (int i = 0; i < steps; ++i) {
        // The wheel reaches what lies under the pointer first and goes on to its parents while they let
        // it pass, as a real wheel does (an event sent by hand would stop at the first widget).
        const QPoint global = viewport->mapToGlobal(centre);
        QWidget* target = window->childAt(window->mapFromGlobal(global));
        if (!target) target = viewport;
        for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            QWheelEvent wheel(QPointF(w->mapFromGlobal(global)), QPointF(global), QPoint(0, 0), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            wheel.setAccepted(false);
            QApplication::sendEvent(w, &wheel);
            if (wheel.isAccepted()) break;
        }
        QApplication::processEvents();
    }
    if (bar->maximum() > before && bar->value() == before)
        return QStringLiteral("%1: the page did not move under the wheel").arg(name);
    return staleShownPixels(*window, name);
}

} // namespace quelm::test
