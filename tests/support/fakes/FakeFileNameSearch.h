#pragma once

#include "platform/FileNameSearch.h"

#include <atomic>
#include <functional>

namespace quelm {

// For tests: answers through `answer` (no paths when unset) and counts the searches.
class FakeFileNameSearch final : public FileNameSearch {
public:
    QStringList search(const QString& root, const FileNameQuery& query) const override {
        ++searches;
        return answer ? answer(root, query) : QStringList();
    }
    std::function<QStringList(const QString& root, const FileNameQuery& query)> answer;
    mutable std::atomic<int> searches{0};
};

} // namespace quelm
