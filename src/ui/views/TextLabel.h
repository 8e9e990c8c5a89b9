#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace quelm {

// A QLabel for plain text whose sizes are measured once per text, font, width and frame in the whole
// program: screens made anew on every refresh lay out the same texts again without shaping them again.
// Everything else is a QLabel's.
class PlainTextLabel : public QLabel {
public:
    explicit PlainTextLabel(QWidget* parent = nullptr);
    explicit PlainTextLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    // What the label's measures depend on; empty when they are not kept (rich text, pictures).
    QString measureKey() const;
};

// A plain text label in a font and colour, on one line or wrapping onto as many lines as its width
// needs (never cut). Its text is shown as it is (no markup).
QLabel* makeTextLabel(const QString& text, const QFont& font, const QColor& color, bool wrap, QWidget* parent);

// A symbol beside a text, both in `color` (the symbol at the font's size), 6 points apart; its
// accessible name is the text.
QWidget* makeSymbolLabel(const QString& symbol, const QString& text, const QFont& font, const QColor& color,
                         QWidget* parent);
// The same with the text wrapping onto as many lines as it needs when `wrap` is set.
QWidget* makeSymbolLabel(const QString& symbol, const QString& text, const QFont& font, const QColor& color, bool wrap,
                         QWidget* parent);

// Where a text may break onto its next line: between words only, or also after the separators of a file
// name or a path ("_", "-", ".", "/", brackets), for names without blanks to break at.
enum class TextBreaks { words, fileName };

// A text fitted to a width: the font it is drawn in and its lines.
struct FittedText {
    QFont font;
    QStringList lines;
    bool elided = false; // the text did not fit whole: a line ends with "…"
};

// Fits `text` into `maxLines` lines of `width`: it breaks only where `breaks` allows (never inside a
// word), shrinks the font in steps down to `minimumScale` of its size while it does not fit, and then
// cuts with "…" the line where it runs out (the last line, or a word too long for any line).
FittedText fitText(const QString& text, const QFont& font, double width, int maxLines, double minimumScale,
                   TextBreaks breaks = TextBreaks::words);

// A label that shows its text on at most `maxLines` lines, shrinking the font down to `minimumScale` of
// its size before the last line is cut with an ellipsis (fitText).
class FittingLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int maxLines READ maxLines WRITE setMaxLines)
public:
    FittingLabel(const QString& text, const QFont& font, int maxLines, double minimumScale, QWidget* parent = nullptr);
    // The lines as drawn at the current width.
    QStringList shownLines() const;

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    void setAlignment(Qt::Alignment alignment);
    // At most this many lines (at least one); a text that does not fit them shrinks, then is cut short.
    void setMaxLines(int maxLines);
    int maxLines() const { return maxLines_; }
    // The point size the text is drawn at for a width.
    double fittedPoints(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FittedText fitted(int width) const;

    QString text_;
    QFont font_;
    int maxLines_;
    double minimumScale_;
    QColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

// A tooltip that shows `text` as it is (a tooltip would otherwise read markup in an outside text).
void setPlainToolTip(QWidget* widget, const QString& text);
// The tooltip text that shows `text` as it is (for an item model's tooltip role).
QString plainToolTipText(const QString& text);

// A one-line plain-text label shortened with an ellipsis at its start, middle or end when too long.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, Qt::TextElideMode mode, const QFont& font, const QColor& color,
                QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return text_; }
    // The text as drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Qt::TextElideMode mode_;
    QColor color_;
};

} // namespace quelm
