// The date texts drawn on every controller step (the games grid's panel): after the first call in a
// language, each must stay under 20 µs.

#include "l10n/DateTexts.h"
#include "l10n/Localization.h"

#include <benchmark/benchmark.h>

using namespace quelm;

namespace {

const Date kReference = Date::fromUnixSeconds(1729170240.0);

void setLanguage(const benchmark::State& state) { setCurrentLanguage(allAppLanguages().at(state.range(0))); }

void BM_RelativeDateText(benchmark::State& state) {
    setLanguage(state);
    const double offsets[] = {-30, -3 * 3600, -86400, -9 * 86400, -40 * 86400, -400 * 86400};
    benchmark::DoNotOptimize(relativeDateText(kReference, kReference)); // the first call makes the formatters
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(relativeDateText(kReference.addingSeconds(offsets[i]), kReference));
        i = (i + 1) % 6;
    }
}
BENCHMARK(BM_RelativeDateText)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_DateTexts(benchmark::State& state) {
    setLanguage(state);
    benchmark::DoNotOptimize(shortTimeText(kReference));
    for (auto _ : state) {
        benchmark::DoNotOptimize(shortTimeText(kReference));
        benchmark::DoNotOptimize(abbreviatedDateText(kReference));
        benchmark::DoNotOptimize(longDateText(kReference));
        benchmark::DoNotOptimize(longDateTimeText(kReference));
    }
    state.counters["per text (us)"] =
        benchmark::Counter(4.0 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DateTexts)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace
