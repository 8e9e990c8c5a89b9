#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <utility>

#include <sys/stat.h>

namespace quelm::test {

// PARAM.SFO bytes with text entries (format 0x0204), in the order given.
inline QByteArray textSfoBytes(const QList<std::pair<QByteArray, QByteArray>>& entries) {
    QByteArray keys, data, index;
    const auto le16 = [](QByteArray& out, quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto le32 = [](QByteArray& out, quint32 v) {
        for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
    };
    for (const auto& [key, value] : entries) {
        le16(index, quint16(keys.size()));
        le16(index, 0x0204);
        le32(index, quint32(value.size() + 1));
        le32(index, quint32(value.size() + 1));
        le32(index, quint32(data.size()));
        keys += key + '\0';
        data += value + '\0';
    }
    QByteArray out("\0PSF", 4);
    le32(out, 0x101);
    const quint32 keyTable = 20 + quint32(index.size());
    le32(out, keyTable);
    le32(out, keyTable + quint32(keys.size()));
    le32(out, quint32(entries.size()));
    return out + index + keys + data;
}

// A PS4 folder (game, update or DLC) with its sce_sys/param.sfo and one content file.
inline QString makePS4Folder(const QString& folder, const QList<std::pair<QByteArray, QByteArray>>& entries,
                             const QByteArray& content = "content") {
    writeFile(folder + QStringLiteral("/sce_sys/param.sfo"), textSfoBytes(entries));
    writeFile(folder + QStringLiteral("/eboot.bin"), content);
    return folder;
}

// A named pipe: no copy can read it as a file, whatever the privileges of the test.
inline bool makeUncopyable(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A temporary home whose Trash is inside it too (the desktop Trash lives under the data folder).
class AddOnTest : public HomeTest {
protected:
    void SetUp() override {
        oldData_ = qgetenv("XDG_DATA_HOME");
        hadData_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home(QStringLiteral(".local/share"))));
    }
    void TearDown() override {
        if (hadData_)
            qputenv("XDG_DATA_HOME", oldData_);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    // The names of what the Trash holds.
    QStringList trashed() const {
        return QDir(home(QStringLiteral(".local/share/Trash/files")))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private:
    QByteArray oldData_;
    bool hadData_ = false;
};

} // namespace quelm::test
