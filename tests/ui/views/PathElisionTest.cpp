#include "ui/PathElision.h"

#include <QFont>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// A path too long for its room gives up whole folders after its first one, never part of a folder's
// name; only the last part is cut, and only when it alone is too long.
TEST(PathElisionTest, CutsAtSeparatorsKeepingTheFirstAndLastParts) {
    QFont font(QStringLiteral("monospace"));
    font.setPixelSize(16);
    const QFontMetricsF metrics(font);
    const QString path = QStringLiteral("~/Jeux vidéo/Émulation/Sony - PlayStation 2/Shadow of the Colossus/");
    struct Case {
        const char* room; // the text whose width is the room
        const char* shown;
    };
    const Case cases[] = {
        {"~/Jeux vidéo/Émulation/Sony - PlayStation 2/Shadow of the Colossus/",
         "~/Jeux vidéo/Émulation/Sony - PlayStation 2/Shadow of the Colossus/"},
        {"~/Jeux vidéo/Émulation/Sony - PlayStation 2/Shadow of the Colossu",
         "~/…/Émulation/Sony - PlayStation 2/Shadow of the Colossus/"},
        {"~/…/Sony - PlayStation 2/Shadow of the Colossus/", "~/…/Sony - PlayStation 2/Shadow of the Colossus/"},
        {"~/…/Sony - PlayStation 2/Shadow of the Colo", "~/…/Shadow of the Colossus/"},
    };
    for (const Case& c : cases) {
        const double room = metrics.horizontalAdvance(QString::fromUtf8(c.room));
        EXPECT_EQ(elidedPath(path, metrics, room), QString::fromUtf8(c.shown)) << c.room;
    }
    // Narrower than the last folder: that one is cut in its middle, after the first part.
    const double narrow = metrics.horizontalAdvance(QStringLiteral("~/…/Shadow of the"));
    const QString cut = elidedPath(path, metrics, narrow);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("~/…/"))) << cut.toStdString();
    EXPECT_TRUE(cut.mid(4).contains(QChar(0x2026))) << cut.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut), narrow);
    // An absolute path keeps its root.
    const QString absolute = QStringLiteral("/home/anne/Jeux/Ico.iso");
    EXPECT_EQ(elidedPath(absolute, metrics, metrics.horizontalAdvance(QStringLiteral("/…/Jeux/Ico.iso"))),
              QStringLiteral("/…/Jeux/Ico.iso"));
}

} // namespace
