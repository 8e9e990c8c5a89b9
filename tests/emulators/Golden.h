#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace quelm::test {

// Text from a UTF-8 literal.
inline QString s(const char* text) { return QString::fromUtf8(text); }

// Golden before/after files of the emulator configuration editors live under
// tests/emulators/fixtures. Run a test program with QUELM_UPDATE_GOLDENS=1 to write the "after" files
// from what the code produces (then read the differences before committing them).

inline QString goldenPath(const QString& relative) {
    return test::sourcePath(QStringLiteral("emulators/fixtures/") + relative);
}

inline QByteArray golden(const QString& relative) {
    QFile f(goldenPath(relative));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden file " << relative.toStdString();
    return f.readAll();
}

inline bool updatingGoldens() { return qEnvironmentVariableIsSet("QUELM_UPDATE_GOLDENS"); }

// Compares `actual` with the golden file (or writes it when updating).
inline void expectGolden(const QByteArray& actual, const QString& relative) {
    if (updatingGoldens()) {
        writeFile(goldenPath(relative), actual);
        return;
    }
    EXPECT_EQ(actual.toStdString(), golden(relative).toStdString()) << "differs from golden " << relative.toStdString();
}

} // namespace quelm::test
