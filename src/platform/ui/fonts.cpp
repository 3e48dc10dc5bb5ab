/*
 * Every lookup here goes through one constant table, searched by `find()`. `installedFamily()` and
 * `heavyFamily()` each read one part of the matching row, and `fontFor()` joins the two into a
 * font that `useFont()` gives to a control. `cssFamily()` and `installFontMap()` carry the same
 * rows to style sheets and to Qt, but as family names only, without the weight.
 */
#include "fonts.h"

#include <QWidget>

namespace kv::ui {

namespace {

// One row of the map; the names are plain Latin-1 literals, so the table is built at compile time.
struct Mapping
{
    const char *windows;
    const char *installed;
    // Adds bold to the installed face, whatever weight the caller asks for.
    bool heavy;
};

// clang-format off
constexpr Mapping kMap[] = {
    {"Impact",               "Liberation Sans Narrow", true},
    {"Arial Black",          "Liberation Sans",        true},
    {"Arial Narrow",         "Liberation Sans Narrow", false},
    {"Arial",                "Liberation Sans",        false},
    {"Helvetica",            "Liberation Sans",        false},
    {"Tahoma",               "Liberation Sans",        false},
    {"Verdana",              "Liberation Sans",        false},
    {"MS Sans Serif",        "Liberation Sans",        false},
    {"Microsoft Sans Serif", "Liberation Sans",        false},
    {"Times New Roman",      "Liberation Serif",       false},
    {"Times",                "Liberation Serif",       false},
    {"Courier New",          "Liberation Mono",        false},
    {"Courier",              "Liberation Mono",        false},
    {"Lucida Console",       "Liberation Mono",        false},
    {"Myriad",               "Liberation Sans",        false},
    {"Myriad Pro",           "Liberation Sans",        false},
    {"Harabara",             "Liberation Sans",        true},
    {"Monotype Corsiva",     "Liberation Serif",       false},
    {"System",               "Liberation Sans",        false},
    {"sans-serif",           "Liberation Sans",        false},
    {"serif",                "Liberation Serif",       false},
};
// clang-format on

const Mapping *find(const QString &family)
{
    // Blanks around the name and its case are ignored, but the rest must match whole: " arial "
    // finds Arial, never Arial Narrow, so the order of the rows does not matter.
    const QString f = family.trimmed();
    for (const Mapping &m : kMap) {
        if (f.compare(QLatin1String(m.windows), Qt::CaseInsensitive) == 0)
            return &m;
    }
    return nullptr;
}

} // namespace

QString installedFamily(const QString &windowsFamily)
{
    const Mapping *m = find(windowsFamily);
    // An unknown family comes back exactly as given, blanks included.
    return m ? QString::fromLatin1(m->installed) : windowsFamily;
}

bool heavyFamily(const QString &windowsFamily)
{
    const Mapping *m = find(windowsFamily);
    return m && m->heavy;
}

QStringList mappedFamilies()
{
    QStringList all;
    for (const Mapping &m : kMap)
        all << QString::fromLatin1(m.windows);
    return all;
}

QFont fontFor(const QString &windowsFamily, double points, bool bold, bool italic)
{
    QFont f(installedFamily(windowsFamily));
    f.setPointSizeF(points);
    // The table can add weight but never remove it: Impact with `bold` false still comes out bold.
    f.setBold(bold || heavyFamily(windowsFamily));
    f.setItalic(italic);
    return f;
}

void useFont(QWidget *w, const QString &windowsFamily, double points, bool bold, bool italic)
{
    w->setFont(fontFor(windowsFamily, points, bold, italic));
}

QString cssFamily(const QString &windowsFamily)
{
    // The quotes keep a family name with spaces together as one value.
    return QStringLiteral("'%1'").arg(installedFamily(windowsFamily));
}

void installFontMap()
{
    for (const Mapping &m : kMap)
        QFont::insertSubstitution(QString::fromLatin1(m.windows), QString::fromLatin1(m.installed));
}

} // namespace kv::ui
