#pragma once

#include <QProxyStyle>

namespace quelm {

// The look of the plain controls on the program's dark screens, over the Fusion style: push buttons that
// no screen draws itself ("Choose…") and combo boxes as faint capsules with near-white labels, text
// fields on a faint rounded field, thin scroll bars without arrows (a rounded thumb on a clear track),
// and a blue keyboard-focus ring that follows each control's shape.
class DarkStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int kScrollBarWidth = 10;
    static constexpr int kControlHeight = 32;

    DarkStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
};

} // namespace quelm
