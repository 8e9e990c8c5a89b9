// A hints bar and a card behind it, painted as Big Picture paints them: a row of eight hints and a card
// background into a 1920-wide image must take under 0.3 ms.

#include "ui/Palette.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Cards.h"
#include "ui/views/FocusRing.h"
#include "ui/views/Theme.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace quelm;

namespace {

void BM_HintRowAndCard(benchmark::State& state) {
    QImage image(QSize(1920, 120) * state.range(0), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(double(state.range(0)));
    const QFont font = Fonts::style(TextStyle::callout, QFont::DemiBold);
    const std::pair<QString, QString> hints[] = {
        {"A", "Play"},         {"B", "Back"},   {"X", "Details"},    {"Y", "Favorite"},
        {"LB RB", "Sections"}, {"◀ ▶", "Move"}, {"Menu", "Options"}, {"▲ ▼", "Shelves"},
    };
    for (auto _ : state) {
        QPainter painter(&image);
        paintCardBackground(painter, QRectF(16, 12, 1888, 96), Palette::blue());
        double x = 48;
        for (const auto& [button, text] : hints)
            x += paintHint(painter, QPointF(x, 47), button, text, font, Palette::nearWhite()) + 28;
        painter.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HintRowAndCard)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_FocusRingCapsule(benchmark::State& state) {
    QImage image(QSize(400, 100), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        paintFocusRing(painter, QRectF(40, 28, 200, 44), true, true);
        painter.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FocusRingCapsule)->Unit(benchmark::kMicrosecond);

} // namespace
