#include "BenchSupport.h"
#include "library/LibraryFile.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>

#include <random>

using namespace quelm;
using quelm::bench::sampleLibrary;

namespace {

const QList<GameEntry>& library() {
    static const QList<GameEntry> games = sampleLibrary(10000);
    return games;
}

const QByteArray& libraryBytes() {
    static const QByteArray bytes = *encodeGames(library());
    return bytes;
}

void BM_EncodeLibrary10k(benchmark::State& state) {
    const QList<GameEntry>& games = library();
    for (auto _ : state) {
        auto bytes = encodeGames(games);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * libraryBytes().size());
}
BENCHMARK(BM_EncodeLibrary10k)->Unit(benchmark::kMillisecond);

void BM_DecodeLibrary10k(benchmark::State& state) {
    const QByteArray& bytes = libraryBytes();
    for (auto _ : state) {
        auto games = decodeGames(bytes);
        if (!games || games->size() != 10000) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(games);
        // Freeing the result is not part of reading the file.
        state.PauseTiming();
        games.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeLibrary10k)->Unit(benchmark::kMillisecond);

// The same at 100,000 games, to see that reading grows with the file and nothing more.
void BM_DecodeLibrary100k(benchmark::State& state) {
    static const QByteArray bytes = *encodeGames(sampleLibrary(100000));
    for (auto _ : state) {
        auto games = decodeGames(bytes);
        if (!games || games->size() != 100000) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(games);
        state.PauseTiming();
        games.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeLibrary100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// For comparison: parsing the same text into a generic JSON document only.
void BM_QJsonDocumentParseOnly10k(benchmark::State& state) {
    const QByteArray& bytes = libraryBytes();
    for (auto _ : state) {
        auto doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_QJsonDocumentParseOnly10k)->Unit(benchmark::kMillisecond);

} // namespace
