/*
 * Creates, once per process, the benchmarks' temporary home and a watched ROM tree inside it.
 * benchHome's function-local statics keep one TempHome alive until the process exits and cache its
 * path. romTree builds its tree under that home on the first call and hands back the same root
 * afterwards, so every benchmark shares one set of files.
 */
#include "BenchSupport.h"
#include "support/TestSupport.h"

#include <QDir>

namespace quelm::bench {

// The home and what is made in it, apart from BenchSupport.cpp, which the start probe builds without the
// test support.

const QString& benchHome() {
    static test::TempHome home;
    static const QString path = home.path();
    return path;
}

QString romTree() {
    static const QString root = [] {
        const QString r = benchHome() + QStringLiteral("/Roms");
        const char* consoles[] = {"GBA", "NDS", "PS2", "PS1"};
        int files = 0;
        for (int c = 0; c < 4; ++c) {
            // Four consoles, 25 sets each and 50 games per set make 5,000 games. Each game has
            // four files: its rom (or, for PS1, a cue and a bin), a save, a cover, and a note
            // except on PS1. That gives 20,000 files.
            for (int sub = 0; sub < 25; ++sub) {
                const QString folder = QStringLiteral("%1/%2/Set %3").arg(r, QString::fromLatin1(consoles[c])).arg(sub);
                QDir().mkpath(folder);
                for (int i = 0; i < 50; ++i) {
                    const QString base =
                        QStringLiteral("%1/Game %2-%3 (Europe) [v1.%4]").arg(folder).arg(sub).arg(i).arg(c);
                    switch (c) {
                    case 0: touch(base + QStringLiteral(".gba")); break;
                    case 1: touch(base + QStringLiteral(".nds")); break;
                    case 2: touch(base + QStringLiteral(".iso")); break;
                    case 3:
                        touch(base + QStringLiteral(".cue"));
                        touch(base + QStringLiteral(".bin"));
                        ++files;
                        break;
                    }
                    touch(base + QStringLiteral(".sav"));
                    touch(base + QStringLiteral(".png"));
                    files += 3;
                    if (c != 3) {
                        touch(base + QStringLiteral(".txt"));
                        ++files;
                    }
                }
            }
        }
        return r;
    }();
    return root;
}

} // namespace quelm::bench
