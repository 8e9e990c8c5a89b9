#include "BenchSupport.h"
#include "library/LibraryCodec.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <random>
#include <simdjson.h>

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

const QList<GameEntry>& plainLibrary() {
    static const QList<GameEntry> games = bench::plainSampleLibrary(10000);
    return games;
}

const QByteArray& plainLibraryBytes() {
    static const QByteArray bytes = *encodeGames(plainLibrary());
    return bytes;
}

// Reads `count` games of the text `bytes`, as the library file is read (in memory with the parser's
// spare bytes after it).
void decodeLibrary(benchmark::State& state, const QByteArray& bytes, int count) {
    const FileContents text = FileContents::copyOf(bytes);
    double heapPerGame = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto games = decodeGames(text);
        heapPerGame = double(mallinfo2().uordblks - before) / count;
        if (!games || games->size() != count) {
            state.SkipWithError("decode failed");
            break; // the timer may not be paused or resumed after an error
        }
        benchmark::DoNotOptimize(games);
        // Freeing the result is not part of reading the file.
        state.PauseTiming();
        games.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["heapBytesPerGame"] = heapPerGame;
}

// Reading 10,000 games, and 100,000 to see that reading grows with the file and nothing more: the rich
// sample (settings, play data) and the plain one (title, console, path, date added).
void BM_DecodeLibrary(benchmark::State& state) {
    const int count = int(state.range(0));
    decodeLibrary(state, count == 10000 ? libraryBytes() : *encodeGames(sampleLibrary(count)), count);
}
BENCHMARK(BM_DecodeLibrary)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DecodePlainLibrary(benchmark::State& state) {
    const int count = int(state.range(0));
    decodeLibrary(state, count == 10000 ? plainLibraryBytes() : *encodeGames(bench::plainSampleLibrary(count)), count);
}
BENCHMARK(BM_DecodePlainLibrary)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The reference for reading: simdjson parsing the same 10,000-game text into its document (the parser
// made once, as a reader that reads many files would).
void simdjsonParse(benchmark::State& state, const QByteArray& bytes) {
    const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc;
        if (parser.parse(padded).get(doc)) {
            state.SkipWithError("simdjson could not parse");
            break; // the timer may not be paused or resumed after an error
        }
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
void BM_SimdjsonParse10k(benchmark::State& state) { simdjsonParse(state, libraryBytes()); }
BENCHMARK(BM_SimdjsonParse10k)->Unit(benchmark::kMillisecond);
void BM_SimdjsonParsePlain10k(benchmark::State& state) { simdjsonParse(state, plainLibraryBytes()); }
BENCHMARK(BM_SimdjsonParsePlain10k)->Unit(benchmark::kMillisecond);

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
