/*
 * Saves a picture as a PNG only on request, but fails a null one even when nothing is to be
 * written.
 */
#include "support/screens/keeppicture.h"

#include <QDir>

namespace kv::test {

bool keepPicture(const QString &name, const QImage &image)
{
    if (image.isNull())
        return false;
    if (!qEnvironmentVariableIsSet("KELVORA_WRITE_DOCS"))
        return true;
    const QDir folder(qEnvironmentVariable("KELVORA_WRITE_DOCS"));
    return QDir().mkpath(folder.path())
        && image.save(folder.filePath(name + QStringLiteral(".png")));
}

} // namespace kv::test
