#pragma once

// One running copy per shop: a copy with its main window open holds a lock on a small file
// in the temporary folder named after the main window's caption, and later copies look at
// that lock. The kernel lets the lock go when the copy ends, however it ends.

#include <QString>

namespace kv::core {

// The lock file's name for this caption (the caption may hold any character).
QString runningCopyName(const QString &caption);

// The lock a copy holds while its main window is open under a caption. held() is false when
// another copy holds it already (or the file cannot be made).
class RunningCopyMark
{
public:
    explicit RunningCopyMark(const QString &caption);
    ~RunningCopyMark();
    RunningCopyMark(const RunningCopyMark &) = delete;
    RunningCopyMark &operator=(const RunningCopyMark &) = delete;

    bool held() const { return m_fd >= 0; }
    const QString &caption() const { return m_caption; }

private:
    QString m_caption;
    int m_fd = -1;
};

// True when another copy of the program has its main window open under this caption.
bool isCopyRunning(const QString &caption);
// Tells later copies that this copy's main window is open under the caption (until
// stopAnnouncingCopy() or the end of the program).
bool announceRunningCopy(const QString &caption);
void stopAnnouncingCopy();

} // namespace kv::core
