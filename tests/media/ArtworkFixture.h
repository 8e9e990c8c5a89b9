#pragma once

#include "media/ArtworkStore.h"
#include "media/Images.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"

#include <QColor>
#include <QFile>
#include <QImage>

namespace quelm::test {

inline QImage solidImage(const QColor& colour, int width = 40, int height = 60) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

inline QByteArray solidPng(const QColor& colour, int width = 40, int height = 60) {
    return pngBytes(solidImage(colour, width, height));
}

// The colour at the centre of a picture.
inline QColor centre(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

// A temporary home, virtual time, a local server standing in for both GitHub hosts, and a store.
class ArtworkTest : public HomeTest {
protected:
    ArtworkTest() {
        UserDefaults::standard().set(QString::fromLatin1(ArtworkStore::kAPIHostKey), server.base());
        UserDefaults::standard().set(QString::fromLatin1(ArtworkStore::kRawHostKey), server.base());
    }

    // Serves a repository's box-art list through the two tree requests.
    void serveList(const QString& repository, const QStringList& names) {
        server.route(QStringLiteral("/repos/libretro-thumbnails/%1/git/trees/master").arg(repository), 200,
                     R"({"tree":[{"path":"Named_Snaps","sha":"s1"},{"path":"Named_Boxarts","sha":"b2"}]})");
        QByteArray tree = R"({"sha":"b2","tree":[)";
        for (qsizetype i = 0; i < names.size(); ++i)
            tree += (i ? "," : "") + QByteArray(R"({"path":")") + names.at(i).toUtf8() + R"(","type":"blob"})";
        tree += "]}";
        server.route(QStringLiteral("/repos/libretro-thumbnails/%1/git/trees/b2").arg(repository), 200, tree);
    }
    static QString boxartPath(const QString& repository, const QString& name) {
        return QStringLiteral("/libretro-thumbnails/%1/master/Named_Boxarts/%2").arg(repository, name);
    }
    static QString logoPath(const QString& name) {
        return QStringLiteral("/libretro/retroarch-assets/master/xmb/systematic/png/%1.png").arg(name);
    }

    // Waits until the cover lookup of a game (also one queued by a reset) has run to its end.
    bool settle(const QUuid& id) {
        return waitUntil([&] { return store.hasTriedCover(id) && !store.isLookingUp(id); });
    }
    bool settleLogo(const QString& id) {
        return waitUntil([&] { return store.hasTriedLogo(id) && !store.isLookingUpLogo(id); });
    }
    // Runs one of the store's picture requests (they finish off the main thread) and answers its outcome.
    template <class Request>
    static bool outcome(Request request) {
        std::optional<bool> ok;
        request([&](bool done) { ok = done; });
        EXPECT_TRUE(waitUntil([&] { return ok.has_value(); }));
        return ok.value_or(false);
    }

    ScopedManualScheduler clock;
    LocalServer server;
    ArtworkStore store;
};

} // namespace quelm::test
