// Eight answers with no length, each sent as fast as the loopback carries it, asked for at once as the
// box-art lists are: how long each connection stays open once its answer has reached the longest length
// a whole answer may have, and the most this process holds resident meanwhile.

#include "platform/Http.h"
#include "support/FloodServer.h"
#include "support/ResidentMemory.h"
#include "support/TestSupport.h"

#include <QObject>
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

using namespace quelm;

namespace {

void BM_EightFastEndlessAnswersAtTheirCap(benchmark::State& state) {
    constexpr int kAnswers = 8;
    double closedAfterCapMs = 0;
    double peakMB = 0;
    double restingMB = 0;
    double takenMB = 0;
    for (auto _ : state) {
        test::FloodServer server;
        QObject context;
        test::resetPeakResident();
        std::vector<std::optional<std::chrono::steady_clock::time_point>> answered(kAnswers);
        std::vector<std::shared_ptr<HttpCall>> calls;
        for (int i = 0; i < kAnswers; ++i) {
            HttpRequest request; // the longest length of a whole answer left as it is
            request.url = server.url();
            request.url.setQuery(QStringLiteral("n=%1").arg(i));
            calls.push_back(Http::shared().get(request, &context, [&answered, i](const HttpResponse&) {
                answered[size_t(i)] = std::chrono::steady_clock::now();
            }));
        }
        const bool ended = test::waitUntil(
            [&] {
                if (server.started() < kAnswers) return false;
                for (int i = 0; i < kAnswers; ++i)
                    if (!answered[size_t(i)] || !server.closed(i)) return false;
                return true;
            },
            120000);
        if (!ended) {
            state.SkipWithError("the answers did not end at their cap");
            break;
        }
        // Each answer came back when its body passed the cap; its connection closed some time after.
        qint64 taken = 0;
        closedAfterCapMs = 0;
        for (int i = 0; i < kAnswers; ++i) {
            const int connection = server.connectionAsking("/flood?n=" + QByteArray::number(i));
            if (connection < 0) continue;
            const auto afterCap = server.closedAt(connection) - *answered[size_t(i)];
            closedAfterCapMs = std::max(closedAfterCapMs, std::chrono::duration<double, std::milli>(afterCap).count());
            taken += server.sent(connection);
        }
        peakMB = double(test::peakResidentKilobytes()) / 1024;
        calls.clear();
        test::waitUntil([] { return false; }, 200);
        restingMB = double(test::residentKilobytes()) / 1024;
        takenMB = double(taken) / (1024 * 1024);
    }
    state.counters["closedAfterCapMs"] = closedAfterCapMs;
    state.counters["peakResidentMB"] = peakMB;
    state.counters["afterwardsResidentMB"] = restingMB;
    state.counters["serverSentMB"] = takenMB;
}
BENCHMARK(BM_EightFastEndlessAnswersAtTheirCap)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
