// Writes the generated shop file (or finds the cached one) and prints its path.
// Usage: shopgen [scale]   (scale 1 is the measured shop; KELVORA_BENCH_DIR picks the folder)

#include "shopgen.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kv::bench::ShopSize size = kv::bench::benchSize();
    if (argc > 1)
        size = kv::bench::ShopSize::measured().scaled(QString::fromLocal8Bit(argv[1]).toDouble());
    QElapsedTimer t;
    t.start();
    try {
        const QString path = kv::bench::sqliteShopFile(size);
        std::printf("%s\n", qPrintable(path));
        std::fprintf(stderr, "ready in %.1f s\n", t.elapsed() / 1000.0);
        if (const auto server = kv::bench::benchPgServer()) {
            t.restart();
            const auto spec = kv::bench::pgShopDatabase(*server, size);
            std::printf("postgres %s\n", qPrintable(spec.database));
            std::fprintf(stderr, "ready in %.1f s\n", t.elapsed() / 1000.0);
        }
    } catch (const kv::db::DbError &e) {
        std::fprintf(stderr, "shopgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
