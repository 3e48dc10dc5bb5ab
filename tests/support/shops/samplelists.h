#pragma once

// The sample set of the head office's lists kept in the repository (made-up areas, shops,
// product groups, customers, employees, banks and products of a shop "Pintrov-dhanmondi" whose
// initial is DH), as a program folder holds them in Help/Delivered/.

#include <QString>

namespace kv::test {

// Where the sample set lies in the source tree.
QString sampleListsFolder();
// Copies the sample set into `folder` (made when missing); false when a file would not copy.
bool copySampleLists(const QString &folder);

} // namespace kv::test
