#pragma once

// Velto Search: what the shop knows of one style, and the address of the head office's own
// page for it; the "Searching" animation that runs the look-up and then grows the window.

#include "goodslookup.h"

#include "platform/ui/notice.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace kv::stock {

// While "Style" is chosen: the first two characters are F, A, P or a product group's
// beginning; later ones are digits only. Backspace always passes.
bool veltoKeyAccepted(kv::db::Database &db, const QString &typed, QChar key);

std::optional<kv::ui::Notice> checkVeltoSearch(SearchBy by, const QString &key);

// Styles beginning "FP" or "FA" are never looked up.
bool neverLookedUp(const QString &styleNo);

struct VeltoDetails
{
    QString goodsName;
    QString description;
    QString modelNo;
    QString size; // the size, a blank and the colour when there is a fabric pattern
    QString price;
    QString design; // the design number, or the style found by design
    QString fabricPattern;
    QString reference;
    QString styleNo; // the style whose page is opened
};

struct VeltoLookup
{
    std::optional<VeltoDetails> details;
    bool noRecord = false; // "Search is complete,There is no record found ."
};

VeltoLookup lookUpStyle(kv::db::Database &db, const QString &styleNo);
VeltoLookup lookUpDesign(kv::db::Database &db, const QString &designNo, const QString &goodsName);

// The goods names offered for a search by design number.
QStringList veltoGoodsNames(kv::db::Database &db);

// The head office's page of a style; an invalid address when no head-office address is known.
QUrl veltoPage(const QString &headOfficeServer, const QString &styleNo);

// The animation, one tick every 300 ms: a dot at a time after "     Searching"; every fifth
// tick closes a phase. The look-up runs when the first phase closes, the window grows when
// the third does. A new search starts the phases again; the dots go on.
class SearchAnimation
{
public:
    enum class Step { None, LookUp, Grow };
    void start() { m_phase = 0; }
    Step tick();
    QString text() const { return m_text; }

private:
    int m_dots = 0;
    int m_phase = 0;
    QString m_text;
};

} // namespace kv::stock
