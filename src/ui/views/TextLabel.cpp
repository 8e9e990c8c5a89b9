#include "ui/views/TextLabel.h"

#include "ui/Palette.h"
#include "ui/TextMeasures.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QHash>
#include <QMovie>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <iterator>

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
QSize keptSize(char16_t kind, QString key, Measure measure) {
    if (key.isEmpty()) return measure();
    static QHash<QString, QSize> sizes;
    if (sizes.size() > 20000) sizes.clear();
    key.prepend(QChar(kind));
    if (const auto it = sizes.constFind(key); it != sizes.constEnd()) return it.value();
    const QSize value = measure();
    sizes.insert(key, value);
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
    // What decides the measures, put side by side without formatting (a layout asks many times): the
    // numbers two characters each, then the font's key and the text.
    const QMargins m = contentsMargins();
    const int numbers[] = {int(wordWrap()), margin(),  indent(),   frameWidth(),  int(alignment()),      m.left(),
                           m.top(),         m.right(), m.bottom(), logicalDpiY(), int(layoutDirection())};
    const QString fontKey = keptFontKey(font());
    QString key;
    key.reserve(2 * qsizetype(std::size(numbers)) + fontKey.size() + 1 + text().size());
    for (const int n : numbers) {
        key.append(QChar(char16_t(quint32(n) & 0xFFFF)));
        key.append(QChar(char16_t(quint32(n) >> 16)));
    }
    key.append(fontKey);
    key.append(QLatin1Char('|'));
    key.append(text());
    return key;
}

QSize PlainTextLabel::sizeHint() const {
    ensurePolished();
    return keptSize(u's', measureKey(), [this] { return QLabel::sizeHint(); });
}

QSize PlainTextLabel::minimumSizeHint() const {
    ensurePolished();
    return keptSize(u'm', measureKey(), [this] { return QLabel::minimumSizeHint(); });
}

int PlainTextLabel::heightForWidth(int width) const {
    ensurePolished();
    QString key = measureKey();
    if (key.isEmpty()) return QLabel::heightForWidth(width);
    // The width in front, as two characters.
    key.prepend(QChar(char16_t(quint32(width) >> 16)));
    key.prepend(QChar(char16_t(quint32(width) & 0xFFFF)));
    return keptMeasure(key, [&] { return QLabel::heightForWidth(width); });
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
    if (wrap) {
        // Its height follows its width: the layouts give it every line it wraps onto.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        label->setSizePolicy(policy);
    }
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

namespace {

// The text with a break opportunity (a zero-width space) after each separator of a file name.
QString withNameBreaks(const QString& text) {
    static const QString separators = QStringLiteral("_-./\\)]");
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text[i]);
        const bool last = i + 1 == text.size();
        if (!last && separators.contains(text[i]) && !text[i + 1].isSpace()) out.append(QChar(0x200B));
        // Before an opening bracket too: "Game(USA)" breaks as "Game" / "(USA)".
        if (!last && (text[i + 1] == QLatin1Char('(') || text[i + 1] == QLatin1Char('[')) && !text[i].isSpace())
            out.append(QChar(0x200B));
    }
    return out;
}

struct Laid {
    QStringList lines;
    bool overflows = false; // some line is wider than the width (a word longer than a line)
};

Laid layLines(const QString& text, const QFont& font, double width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap); // never inside a word
    layout.setTextOption(option);
    Laid out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString piece = text.mid(line.textStart(), line.textLength());
        out.lines << piece;
    }
    layout.endLayout();
    const QFontMetricsF metrics(font);
    for (const QString& l : out.lines)
        if (metrics.horizontalAdvance(l.trimmed()) > width + 0.5) out.overflows = true;
    return out;
}

QString shownPiece(QString piece) {
    piece.remove(QChar(0x200B));
    return piece.trimmed();
}

} // namespace

namespace {

// What a text was fitted with, for the fittings kept.
struct FitKey {
    QString text;
    QFont font;
    double width;
    int maxLines;
    double minimumScale;
    TextBreaks breaks;
    friend bool operator==(const FitKey&, const FitKey&) = default;
};

size_t qHash(const FitKey& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.text, key.font, key.width, key.maxLines, key.minimumScale, int(key.breaks));
}

FittedText fitTextNow(const QString& text, const QFont& font, double width, int maxLines, double minimumScale,
                      TextBreaks breaks);

} // namespace

FittedText fitText(const QString& text, const QFont& font, double width, int maxLines, double minimumScale,
                   TextBreaks breaks) {
    // A layout asks a label's height for the same width several times, and a page made anew asks again
    // for the same texts: each fitting is laid out once (per thread; bounded, emptied when full).
    thread_local QHash<FitKey, FittedText> kept;
    FitKey key{text, font, width, maxLines, minimumScale, breaks};
    if (const auto it = kept.constFind(key); it != kept.constEnd()) return it.value();
    if (kept.size() >= 2048) kept.clear();
    FittedText fitted = fitTextNow(text, font, width, maxLines, minimumScale, breaks);
    kept.insert(std::move(key), fitted);
    return fitted;
}

namespace {

FittedText fitTextNow(const QString& text, const QFont& font, double width, int maxLines, double minimumScale,
                      TextBreaks breaks) {
    const QString laidText = breaks == TextBreaks::fileName ? withNameBreaks(text) : text;
    maxLines = std::max(1, maxLines);
    const double full = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    const auto sized = [&](double scale) {
        QFont f = font;
        if (font.pixelSize() > 0)
            f.setPixelSize(std::max(1, int(std::lround(full * scale))));
        else
            f.setPointSizeF(full * scale);
        return f;
    };
    for (double scale = 1.0; scale >= minimumScale - 1e-9; scale -= 0.05) {
        const QFont f = sized(scale);
        const Laid laid = layLines(laidText, f, width);
        if (!laid.overflows && laid.lines.size() <= maxLines) {
            FittedText fitted{f, {}, false};
            for (const QString& l : laid.lines) fitted.lines << shownPiece(l);
            return fitted;
        }
    }
    // It does not fit even at its smallest: the line where it runs out ends with "…".
    const QFont f = sized(minimumScale);
    const QFontMetricsF metrics(f);
    const Laid laid = layLines(laidText, f, width);
    FittedText fitted{f, {}, true};
    for (qsizetype i = 0; i < laid.lines.size() && fitted.lines.size() < maxLines; ++i) {
        const bool last = fitted.lines.size() == maxLines - 1 || i + 1 == laid.lines.size();
        const QString line = shownPiece(laid.lines[i]);
        if (last) {
            QStringList rest;
            for (qsizetype j = i; j < laid.lines.size(); ++j) rest << laid.lines[j];
            fitted.lines << metrics.elidedText(shownPiece(rest.join(QString())), Qt::ElideRight, width);
            break;
        }
        if (metrics.horizontalAdvance(line) > width + 0.5) {
            // A word too long for a line is cut there, and nothing follows it.
            fitted.lines << metrics.elidedText(line, Qt::ElideRight, width);
            break;
        }
        fitted.lines << line;
    }
    return fitted;
}

} // namespace

FittedText FittingLabel::fitted(int width) const { return fitText(text_, font_, width, maxLines_, minimumScale_); }

QStringList FittingLabel::shownLines() const { return fitted(width()).lines; }

double FittingLabel::fittedPoints(int width) const {
    const FittedText f = fitted(width);
    return f.font.pixelSize() > 0 ? f.font.pixelSize() : f.font.pointSizeF();
}

int FittingLabel::heightForWidth(int width) const {
    const FittedText f = fitted(width);
    return int(std::ceil(QFontMetricsF(f.font).lineSpacing() * qMax(1, int(f.lines.size()))));
}

QSize FittingLabel::sizeHint() const {
    // A page made anew asks its new labels for the widths of the same texts (kept).
    const int w = int(std::ceil(keptAdvance(font_, text_)));
    return {qMin(w, 600), heightForWidth(qMin(w, 600))};
}

QSize FittingLabel::minimumSizeHint() const { return {40, int(std::ceil(QFontMetricsF(font_).lineSpacing() * 0.6))}; }

void FittingLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A label laid out lower than its text asks keeps to the lines its height holds, the last one cut
    // with "…", rather than drawing lines past its bottom edge. The lines are measured at the size the
    // text is drawn at: two lines of a shrunk title fit where two at the full size would not.
    FittedText f = fitted(width());
    for (int lines = int(f.lines.size()) - 1;
         lines >= 1 && QFontMetricsF(f.font).lineSpacing() * double(f.lines.size()) > height() + 1; --lines)
        f = fitText(text_, font_, width(), lines, minimumScale_);
    const QFontMetricsF metrics(f.font);
    p.setFont(f.font);
    p.setPen(color_);
    double y = 0;
    for (const QString& line : f.lines) {
        p.drawText(QRectF(0, y, width(), metrics.lineSpacing()), alignment_ | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
}

QString plainToolTipText(const QString& text) {
    if (text.isEmpty()) return {};
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    widget->setToolTip(plainToolTipText(text));
    // Assistive tools read the text itself, not the markup that wraps it.
    widget->setAccessibleDescription(text);
}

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
