#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <stdexcept>

namespace quelm::test {

// What a test reaches inside a view: the one descendant of `parent` of type T named `name` (its object
// name, at any depth). No such child, or more than one, fails the test (the exception ends it).
template <class T>
T& namedChild(const QObject& parent, const QString& name) {
    const QList<T*> found = parent.findChildren<T*>(name);
    if (found.size() != 1)
        throw std::runtime_error(QStringLiteral("%1 children named \"%2\" of the type asked for in %3")
                                     .arg(found.size())
                                     .arg(name, QString::fromLatin1(parent.metaObject()->className()))
                                     .toStdString());
    return *found.first();
}

// The same for a part the view shows only at times: null when there is none; more than one fails the test.
template <class T>
T* shownNamedChild(const QObject& parent, const QString& name) {
    const QList<T*> found = parent.findChildren<T*>(name);
    if (found.size() > 1)
        throw std::runtime_error(QStringLiteral("%1 children named \"%2\" of the type asked for in %3")
                                     .arg(found.size())
                                     .arg(name, QString::fromLatin1(parent.metaObject()->className()))
                                     .toStdString());
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace quelm::test
