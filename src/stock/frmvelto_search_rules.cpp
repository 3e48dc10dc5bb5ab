/*
 * Holds the rules and queries behind the style search: which keys may be typed, when a search is
 * refused, how a style or design is found, and how the waiting animation is timed. Both lookups
 * end in detailsOf, a design being turned into a style number first. Their answer has three forms:
 * details, noRecord, or neither, and the caller must tell them apart. SearchAnimation is the one
 * part with state, moved on by one tick at a time.
 */
#include "frmvelto_search_rules.h"

#include "platform/money.h"

namespace kv::stock {

using kv::db::RecordSet;

// typed is the text before the key is added. The first two places take F, A or P in either case,
// or what groupInitialBegins allows; from the third on only digits pass, so after "FP" a 7 is
// accepted and an x is not.
bool veltoKeyAccepted(kv::db::Database &db, const QString &typed, QChar key)
{
    if (key == QChar(8))
        return true;
    if (typed.size() < 2) {
        const QChar up = key.toUpper();
        if (up == QLatin1Char('F') || up == QLatin1Char('A') || up == QLatin1Char('P'))
            return true;
        return groupInitialBegins(db, typed, key);
    }
    // isDigit is also true for the digits of other scripts; the limit of 128 leaves just 0 to 9.
    return key.isDigit() && key.unicode() < 128;
}

std::optional<kv::ui::Notice> checkVeltoSearch(SearchBy by, const QString &key)
{
    if (!key.trimmed().isEmpty())
        return std::nullopt;
    if (by == SearchBy::Style)
        return kv::ui::Notice {QStringLiteral("Please enter a goods style number."),
                               QStringLiteral("Style Number"), kv::ui::Icon::Information,
                               QStringLiteral("txtsearch_key")};
    return kv::ui::Notice {QStringLiteral("Please enter a goods design number."),
                           QStringLiteral("Design Number"), kv::ui::Icon::Information,
                           QStringLiteral("txtsearch_key")};
}

// The comparison is case-sensitive: "FP12" is held back, "fp12" is not.
bool neverLookedUp(const QString &styleNo)
{
    return styleNo.startsWith(QLatin1String("FP")) || styleNo.startsWith(QLatin1String("FA"));
}

namespace {

VeltoLookup detailsOf(kv::db::Database &db, const QString &styleNo, bool designIsStyle)
{
    // A style can have several stock lines; the earliest stock date wins, then the lowest price on
    // that date.
    const RecordSet r = db.query(
        db.dialect().selectFirst(
            1, QStringLiteral("Product.Pname, Product.Pdiscription, Product.Modelno, "
                              "Product.Psize, ShopStock.SalePrice, ShopStock.DesignNo, "
                              "ShopStock.FabricPattan, ShopStock.Colour, ShopStock.Reference, "
                              "ShopStock.StyleNo FROM Product INNER JOIN ShopStock ON "
                              "Product.Pid = ShopStock.Pid WHERE ShopStock.StyleNo = ? "
                              "ORDER BY ShopStock.StockDate, ShopStock.SalePrice")),
        {styleNo});
    if (r.eof())
        return {std::nullopt, true};
    VeltoDetails d;
    d.goodsName = r.field(0).toString();
    d.description = r.field(1).toString();
    d.modelNo = r.field(2).toString();
    d.size = r.field(3).toString();
    // A null price leaves the field empty instead of showing a zero amount.
    if (!r.field(4).isNull())
        d.price = kv::Money::fromVariant(r.field(4)).toPlainString();
    // After a design search the design field shows the style number that the design led to.
    d.design = designIsStyle ? r.field(9).toString() : r.field(5).toString();
    const QVariant fabric = r.field(6);
    // The stored word "Null" counts as no fabric, like a real null. With a fabric, size 40 and
    // colour Blue become "40 Blue"; without one the size stays "40" and the reference is empty.
    if (!fabric.isNull() && fabric.toString() != QLatin1String("Null")) {
        d.fabricPattern = fabric.toString();
        d.size += QLatin1Char(' ') + r.field(7).toString();
        d.reference = r.field(8).toString();
    }
    d.styleNo = styleNo;
    return {d, false};
}

} // namespace

VeltoLookup lookUpStyle(kv::db::Database &db, const QString &styleNo)
{
    if (neverLookedUp(styleNo))
        return {};
    return detailsOf(db, styleNo, false);
}

VeltoLookup lookUpDesign(kv::db::Database &db, const QString &designNo, const QString &goodsName)
{
    const RecordSet r = db.query(
        db.dialect().selectFirst(1, QStringLiteral("ShopStock.StyleNo FROM Product INNER JOIN "
                                                   "ShopStock ON Product.Pid = ShopStock.Pid "
                                                   "WHERE ShopStock.DesignNo = ? AND "
                                                   "Product.Pname = ? ORDER BY "
                                                   "ShopStock.StockDate, ShopStock.StyleNo")),
        {designNo, goodsName});
    // An unknown design gives the empty answer, not the noRecord one that detailsOf gives for an
    // unknown style.
    if (r.eof())
        return {};
    const QString style = r.field(0).toString();
    if (neverLookedUp(style))
        return {};
    return detailsOf(db, style, true);
}

QStringList veltoGoodsNames(kv::db::Database &db)
{
    QStringList out;
    for (kv::db::RecordSet row = db.query(
             QStringLiteral("SELECT DISTINCT Product.Pname FROM ShopStock INNER JOIN Product "
                            "ON ShopStock.Pid = Product.Pid WHERE ShopStock.StockStatus <> "
                            "'0' ORDER BY Product.Pname"));
         !row.eof();
         row.moveNext()) {
        out << row.field(0).toString();
    }
    return out;
}

QUrl veltoPage(const QString &headOfficeServer, const QString &styleNo)
{
    if (headOfficeServer.trimmed().isEmpty())
        return {};
    QUrl url(QStringLiteral("http://") + headOfficeServer.trimmed()
             + QStringLiteral("/veltosearch.asp"));
    // Encoding keeps a character such as & from ending the parameter early: "A&1" is sent as
    // "A%261".
    url.setQuery(QStringLiteral("style_no=") + QString::fromLatin1(QUrl::toPercentEncoding(styleNo)));
    return url;
}

// Four ticks add a dot each and the fifth adds the last one and closes the round. Counted from
// zero dots and phase 0, tick 5 returns LookUp and tick 10 returns Grow.
SearchAnimation::Step SearchAnimation::tick()
{
    if (m_dots == 0) {
        m_text = QStringLiteral("     Searching .");
        m_dots = 1;
    } else if (m_dots <= 3) {
        m_text += QStringLiteral(" .");
        ++m_dots;
    } else {
        m_text += QStringLiteral(" .");
        m_dots = 0;
        ++m_phase;
    }
    if (m_phase == 1) {
        // Moving straight on to phase 2 makes LookUp come once; otherwise the ticks of the next
        // round would repeat the query.
        m_phase = 2;
        return Step::LookUp;
    }
    // The phase stays at 3 through the next four ticks, so Grow is repeated until the caller stops
    // its timer.
    if (m_phase == 3)
        return Step::Grow;
    return Step::None;
}

} // namespace kv::stock
