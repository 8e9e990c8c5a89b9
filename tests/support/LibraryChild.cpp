// Usage: quelm_test_library_child LIBRARY_FILE
// Opens the library at LIBRARY_FILE and, once it is loaded, adds a game every millisecond, printing the
// number of games after each change, until a termination signal ends it the way the program ends.
#include "library/LibraryStore.h"
#include "platform/Termination.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    QObject context;
    quelm::Termination::quitOnSignal(&context);

    quelm::LibraryStore::Environment env;
    env.libraryPath = QString::fromLocal8Bit(argv[1]);
    quelm::LibraryStore store(env);
    QTimer burst;
    burst.setInterval(1);
    QObject::connect(&burst, &QTimer::timeout, [&] {
        const qsizetype n = store.games().size() + 1;
        store.add(QStringLiteral("Game %1").arg(n), QStringLiteral("ps2"), QStringLiteral("/games/%1.iso").arg(n));
        std::printf("%lld\n", static_cast<long long>(store.games().size()));
        std::fflush(stdout);
    });
    QObject::connect(&store, &quelm::LibraryStore::loadingChanged, [&] { burst.start(); });
    return app.exec();
}
