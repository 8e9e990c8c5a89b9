#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace quelm {

// A value the caller owns, read and written through two functions.
template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

// The options of a settings choice: each value with its label, in order.
template <typename T>
using ChoiceOptions = QList<std::pair<T, QString>>;

// Which options are chosen: each compared with the selection on its own, so equal values are marked
// together.
template <typename T>
QList<bool> choiceMarks(const ChoiceOptions<T>& options, const T& selection) {
    QList<bool> marks;
    marks.reserve(options.size());
    for (const auto& option : options) marks.append(option.first == selection);
    return marks;
}

// The label a menu choice shows: the first option equal to the selection, else empty.
template <typename T>
QString menuChoiceLabel(const ChoiceOptions<T>& options, const T& selection) {
    for (const auto& option : options) {
        if (option.first == selection) return option.second;
    }
    return {};
}

} // namespace quelm
