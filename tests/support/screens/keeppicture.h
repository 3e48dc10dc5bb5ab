#pragma once

// Pictures for people to look at (docs/screens, docs/cashmemo): kept only when the folder
// KELVORA_WRITE_DOCS names is set (scripts/screens.sh sets it); a plain test run writes none.

#include <QImage>
#include <QString>

namespace kv::test {

// Writes <name>.png into KELVORA_WRITE_DOCS when it is set. False for a null picture or a
// picture that could not be written.
bool keepPicture(const QString &name, const QImage &image);

} // namespace kv::test
