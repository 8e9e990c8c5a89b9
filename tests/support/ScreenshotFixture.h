#pragma once

#include "library/GameEntry.h"
#include "media/ScreenshotStore.h"
#include "platform/Background.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSignalSpy>

namespace quelm::test {

// A temporary home whose screenshots folder exists, with a private Trash (XDG_DATA_HOME), and a store
// of its own (with its own thumbnail cache).
class ScreenshotTest : public HomeTest {
protected:
    ScreenshotTest()
        : oldDataHome_(qgetenv("XDG_DATA_HOME")) {
        QDir().mkpath(home(QStringLiteral(".local/share")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home(QStringLiteral(".local/share"))));
        QDir().mkpath(ScreenshotStore::folder());
    }
    ~ScreenshotTest() override {
        Background::waitUntilIdle();
        if (oldDataHome_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldDataHome_);
    }

    // Writes a small PNG (or any bytes) into the screenshots folder; returns its path.
    QString shot(const QString& name, const QByteArray& bytes = {}) {
        return writeFile(ScreenshotStore::folder() + QLatin1Char('/') + name, bytes.isEmpty() ? png() : bytes);
    }
    static QByteArray png(int width = 32, int height = 24, const QColor& colour = Qt::red) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    static GameEntry game(const QString& title) {
        return GameEntry::make(title, QStringLiteral("ps2"), QStringLiteral("/g/") + title);
    }
    static QString trashFolder() {
        return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files");
    }

    // Reloads and waits for the listing to be published.
    void reloadAndWait() {
        store.reload();
        ASSERT_TRUE(Background::waitUntilIdle());
    }
    // Deletes through the store and waits for the answer.
    bool deleteAndWait(const QString& path) {
        std::optional<bool> answer;
        QObject context;
        store.deleteShot(QUrl::fromLocalFile(path), &context, [&](bool moved) { answer = moved; });
        Background::waitUntilIdle();
        return answer.value_or(false);
    }
    QStringList titles() const {
        QStringList out;
        for (const Screenshot& s : store.all()) out << s.title;
        return out;
    }

    ScreenshotStore store;

private:
    QByteArray oldDataHome_;
};

} // namespace quelm::test
