#pragma once

// A full disk under a folder, for the roads a shop meets when its disk runs out: a small
// tmpfs mounted over the folder (its files copied onto it first), in a mount namespace of
// the test's own thread, so nothing outside the test sees it. fill() then takes every byte
// left; the folder's own files come back as they were when the object goes.
//
// Mounting needs the right to (root, as the test command runs); without it ok() is false
// and the test is skipped on a developer's machine and fails in CI (KV_REQUIRE_FULL_DISK).

#include <QString>
#include <QTest>

namespace kv::test {

class FullDisk
{
public:
    // `folder` must exist; the disk holds `bytes` (rounded up to pages).
    explicit FullDisk(const QString &folder, qint64 bytes = 1024 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool ok() const { return m_mounted && m_error.isEmpty(); }
    QString error() const { return m_error; }
    // Writes a filler file until the disk has no byte left.
    void fill();

private:
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};

} // namespace kv::test

// Skips the current Qt test when the disk could not be made; in CI (CI=true) it fails.
#define KV_REQUIRE_FULL_DISK(disk)                                                                 \
    do {                                                                                           \
        if (!(disk).ok()) {                                                                        \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                QFAIL(qPrintable((disk).error()));                                                 \
            QSKIP(qPrintable((disk).error()));                                                     \
        }                                                                                          \
    } while (0)
