#pragma once

#include <QObject>
#include <utility>

namespace quelm {

// Sets one of `owner`'s published fields and emits its change signal, unless the field already holds the
// value: the setters of the stores' published fields.
template <class Owner, class Field, class Value>
void setPublished(Owner& owner, Field& field, Value&& value, void (Owner::*changed)()) {
    if (field == value) return;
    field = std::forward<Value>(value);
    Q_EMIT(owner.*changed)();
}

} // namespace quelm
