#include "ui/views/TextLabel.h"

#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QHash>
#include <QMovie>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace quelm {

namespace {

// The measures of plain-text labels by their key. Bounded: emptied when it grows past its limit (the
// measures are made again on the next layout).
QHash<QString, int>& labelMeasures() {
    static QHash<QString, int> measures;
    if (measures.size() > 20000) measures.clear();
    return measures;
}

template <typename Measure>
QSize keptSize(const QString& kind, const QString& key, Measure measure) {
    if (key.isEmpty()) return measure();
    static QHash<QString, QSize> sizes;
    if (sizes.size() > 20000) sizes.clear();
    const QString full = kind + key;
    if (const auto it = sizes.constFind(full); it != sizes.constEnd()) return it.value();
    const QSize value = measure();
    sizes.insert(full, value);
    return value;
}

template <typename Measure>
int keptMeasure(const QString& key, Measure measure) {
    if (key.isEmpty()) return measure();
    auto& measures = labelMeasures();
    if (const auto it = measures.constFind(key); it != measures.constEnd()) return it.value();
    const int value = measure();
    measures.insert(key, value);
    return value;
}

} // namespace

PlainTextLabel::PlainTextLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

PlainTextLabel::PlainTextLabel(const QString& text, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString PlainTextLabel::measureKey() const {
    if (textFormat() != Qt::PlainText || text().isEmpty() || !pixmap().isNull() || movie()) return {};
    const QMargins m = contentsMargins();
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7,%8,%9,%10|%11|%12|%13")
        .arg(font().key())
        .arg(int(wordWrap()))
        .arg(margin())
        .arg(indent())
        .arg(frameWidth())
        .arg(int(alignment()))
        .arg(m.left())
        .arg(m.top())
        .arg(m.right())
        .arg(m.bottom())
        .arg(logicalDpiY())
        .arg(int(layoutDirection()))
        .arg(text());
}

QSize PlainTextLabel::sizeHint() const {
    ensurePolished();
    return keptSize(QStringLiteral("s|"), measureKey(), [this] { return QLabel::sizeHint(); });
}

QSize PlainTextLabel::minimumSizeHint() const {
    ensurePolished();
    return keptSize(QStringLiteral("m|"), measureKey(), [this] { return QLabel::minimumSizeHint(); });
}

int PlainTextLabel::heightForWidth(int width) const {
    ensurePolished();
    const QString key = measureKey();
    if (key.isEmpty()) return QLabel::heightForWidth(width);
    return keptMeasure(QStringLiteral("h%1|").arg(width) + key, [&] { return QLabel::heightForWidth(width); });
}

QLabel* makeTextLabel(const QString& text, const QFont& font, const QColor& color, bool wrap, QWidget* parent) {
    auto* label = new PlainTextLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wrap);
    // Extra height a layout gives goes below the text, so wrapped lines line up with their neighbours.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    if (wrap) label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

QWidget* makeSymbolLabel(const QString& symbol, const QString& text, const QFont& font, const QColor& color,
                         QWidget* parent) {
    return makeSymbolLabel(symbol, text, font, color, false, parent);
}

QWidget* makeSymbolLabel(const QString& symbol, const QString& text, const QFont& font, const QColor& color, bool wrap,
                         QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setAccessibleName(text);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(row);
    const double points = font.pixelSize() > 0 ? font.pixelSize() : 12;
    icon->setPixmap(symbolPixmap(symbol, points + 2, color, row->devicePixelRatioF()));
    // A wrapping text keeps the symbol beside its first line.
    layout->addWidget(icon, 0, wrap ? Qt::AlignTop : Qt::Alignment());
    layout->addWidget(makeTextLabel(text, font, color, wrap, row), wrap ? 1 : 0);
    if (!wrap) layout->addStretch(1);
    return row;
}

FittingLabel::FittingLabel(const QString& text, const QFont& font, int maxLines, double minimumScale, QWidget* parent)
    : QWidget(parent),
      text_(text),
      font_(font),
      maxLines_(qMax(1, maxLines)),
      minimumScale_(minimumScale),
      color_(Palette::nearWhite()) {
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FittingLabel::setMaxLines(int maxLines) {
    if (qMax(1, maxLines) == maxLines_) return;
    maxLines_ = qMax(1, maxLines);
    updateGeometry();
    update();
}

void FittingLabel::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void FittingLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void FittingLabel::setColor(const QColor& color) {
    color_ = color;
    update();
}

QStringList FittingLabel::lines(const QFont& font, int width, bool* fits) const {
    QTextLayout layout(text_, font);
    QStringList out;
    layout.beginLayout();
    *fits = true;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (out.size() == maxLines_) {
            *fits = false;
            break;
        }
        out << text_.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // A single word wider than the line does not fit either.
    const QFontMetricsF metrics(font);
    for (const QString& l : out)
        if (metrics.horizontalAdvance(l.trimmed()) > width + 0.5) *fits = false;
    return out;
}

double FittingLabel::fittedPoints(int width) const {
    const double full = font_.pixelSize();
    for (double scale = 1.0; scale >= minimumScale_ - 1e-9; scale -= 0.05) {
        QFont f = font_;
        f.setPixelSize(qMax(1, qRound(full * scale)));
        bool fits = false;
        lines(f, width, &fits);
        if (fits) return full * scale;
    }
    return full * minimumScale_;
}

int FittingLabel::heightForWidth(int width) const {
    QFont f = font_;
    f.setPixelSize(qMax(1, qRound(fittedPoints(width))));
    bool fits = false;
    const int count = int(lines(f, width, &fits).size());
    return int(std::ceil(QFontMetricsF(f).lineSpacing() * qMax(1, qMin(count, maxLines_))));
}

QSize FittingLabel::sizeHint() const {
    const QFontMetricsF metrics(font_);
    const int w = int(std::ceil(metrics.horizontalAdvance(text_)));
    return {qMin(w, 600), heightForWidth(qMin(w, 600))};
}

QSize FittingLabel::minimumSizeHint() const { return {40, int(std::ceil(QFontMetricsF(font_).lineSpacing() * 0.6))}; }

void FittingLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font_;
    f.setPixelSize(qMax(1, qRound(fittedPoints(width()))));
    bool fits = false;
    QStringList shown = lines(f, width(), &fits);
    const QFontMetricsF metrics(f);
    if (!fits && !shown.isEmpty()) {
        const int last = int(shown.size()) - 1;
        const QString rest = text_.mid(text_.indexOf(shown[last]));
        shown[last] = metrics.elidedText(rest.simplified(), Qt::ElideRight, width());
    }
    p.setFont(f);
    p.setPen(color_);
    double y = 0;
    for (const QString& line : shown) {
        p.drawText(QRectF(0, y, width(), metrics.lineSpacing()), alignment_ | Qt::AlignVCenter, line.trimmed());
        y += metrics.lineSpacing();
    }
}

QString plainToolTipText(const QString& text) {
    if (text.isEmpty()) return {};
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* widget, const QString& text) { widget->setToolTip(plainToolTipText(text)); }

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, const QFont& font, const QColor& color,
                         QWidget* parent)
    : QWidget(parent),
      text_(text),
      mode_(mode),
      color_(color) {
    setFont(font);
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(text);
    setPlainToolTip(this, text);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    setAccessibleName(text);
    setPlainToolTip(this, text); // the whole text where it is cut
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(text_, mode_, width()); }

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics m = fontMetrics();
    return {m.horizontalAdvance(text_) + 1, m.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("……")), fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(color_);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace quelm
