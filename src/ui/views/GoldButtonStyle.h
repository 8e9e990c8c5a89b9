#pragma once

#include <QProxyStyle>
#include <QString>

class QPushButton;

namespace quelm {

// The gold look of every donation button: the label (and its symbol) in the system font, heavy, 15
// points (18 in the large form of Big Picture), on one line, 22 points of margin each side, 44 (52)
// points high, on a capsule filled with a gradient from the palette's gold at the leading edge to a
// deeper orange at the trailing edge, text and symbol in black at 85 %. It glows gold (radius 14) at
// 0.45, dimmed to 0.2 while held; held it shrinks to 0.97; both ease out in 0.12 s. The forms differ
// only in font size and height. Applied to any QPushButton, which keeps its own label and action.
class GoldButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int kMargin = 22;
    static constexpr double kPressedScale = 0.97;
    static constexpr double kGlowRadius = 14;
    static constexpr double kGlowOpacity = 0.45;
    static constexpr double kPressedGlowOpacity = 0.2;

    explicit GoldButtonStyle(bool large);
    bool large() const { return large_; }
    static int height(bool large) { return large ? 52 : 44; }
    static double fontPoints(bool large) { return large ? 18 : 15; }

    // Gives `button` the gold look, its glow (drawn under it, reaching outside its frame) and its press
    // motion.
    static void apply(QPushButton* button, bool large);
    // The glow's opacity for a button drawn at `scale` (1 at rest, 0.97 held, in between while moving).
    static double glowOpacity(double scale);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

private:
    bool large_;
};

// What the style draws for one button.
struct GoldButtonBody {
    QString label;
    QString symbol; // drawn before the label when named
    bool large = false;
    double scale = 1.0;

    void paint(QPainter& painter, const QRectF& rect) const;
    static QSize sizeFor(const QString& label, const QString& symbol, bool large);
};

} // namespace quelm
