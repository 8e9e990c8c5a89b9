#include "settings/FolderPreviewModel.h"

#include <benchmark/benchmark.h>

namespace {

// A plan of 10,000 games over the 38 consoles, in plan order (by group, then title), some crossing disks.
const quelm::FolderPlan& bigPlan() {
    static const quelm::FolderPlan plan = [] {
        quelm::FolderPlan p;
        p.root = QStringLiteral("/Volumes/SSD/Quelm");
        for (int i = 0; i < 10000; ++i) {
            quelm::FolderPlanItem item;
            item.id = QUuid::createUuid();
            item.title = QStringLiteral("Game %1").arg(i, 5, 10, QLatin1Char('0'));
            item.group = QStringLiteral("Console %1").arg(i % 38, 2, 10, QLatin1Char('0'));
            item.bytes = qint64(700) * 1024 * 1024 + i;
            item.crossVolume = i % 3 == 0;
            p.games.append(item);
        }
        return p;
    }();
    return plan;
}

void BM_FolderPreviewGroupsAndTotals(benchmark::State& state) {
    const quelm::FolderPlan& plan = bigPlan();
    for (auto _ : state) {
        const auto groups = quelm::previewGroups(plan);
        const auto totals = quelm::previewTotals(plan, true);
        benchmark::DoNotOptimize(groups);
        benchmark::DoNotOptimize(totals);
    }
}
BENCHMARK(BM_FolderPreviewGroupsAndTotals)->Unit(benchmark::kMillisecond);

// Opening a group of 5,000 games rebuilds the tree's rows (the view draws only those in sight).
void BM_FolderTreeOpenBigGroup(benchmark::State& state) {
    quelm::FolderPlan plan = bigPlan();
    for (qsizetype i = 0; i < plan.games.size(); ++i)
        plan.games[i].group = i < plan.games.size() / 2 ? QStringLiteral("A") : QStringLiteral("B");
    quelm::FolderTreeModel model;
    model.setPlan(plan);
    for (auto _ : state) {
        model.toggle(QStringLiteral("B"));
        model.toggle(QStringLiteral("B"));
    }
}
BENCHMARK(BM_FolderTreeOpenBigGroup)->Unit(benchmark::kMillisecond);

} // namespace
