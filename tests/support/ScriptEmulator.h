#pragma once

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace quelm::test {

// A "PCSX2.app" bundle at `bundle` whose executable is a shell script: with `dir` set to the folder
// `record` (made here), it runs `body` and then waits until the file "quit" appears in that folder.
// Returns the bundle's path.
inline QString writeScriptEmulator(const QString& bundle, const QString& record, const QString& body) {
    QDir().mkpath(record);
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
              "<key>CFBundleIdentifier</key><string>net.pcsx2.pcsx2</string>\n"
              "<key>CFBundleName</key><string>PCSX2</string>\n"
              "<key>CFBundleExecutable</key><string>pcsx2-qt</string>\n</dict></plist>\n");
    const QString script = QStringLiteral("#!/bin/sh\ndir='%1'\n").arg(record) + body +
                           QStringLiteral("while [ ! -e \"$dir/quit\" ]; do sleep 0.02; done\n");
    const QString executable = writeFile(bundle + QStringLiteral("/Contents/MacOS/pcsx2-qt"), script.toUtf8());
    QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return bundle;
}

} // namespace quelm::test
