/*
 * Converts amounts between doubles, text, database values and a count of ten-thousandths, and
 * multiplies and divides on that count in integers. Products and scaled dividends are widened to
 * 128 bits and come back through one division that rounds a half to the even neighbour. Reading
 * text or doubles and rounding to cents take a half away from zero instead, so the two kinds of
 * rounding must not be swapped.
 */
#include "money.h"

#include <cmath>

namespace kv {

namespace {

// q = n / d rounded half to even; d > 0.
std::int64_t divBanker(__int128 n, __int128 d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0) {
        // make r non-negative so that the tie test is the same on both sides
        q -= 1;
        r += d;
    }
    // Minus 2.5 arrives as q = -3 with r = 5000 of 10000: a tie with an odd q, so the result is
    // -2. For 3.5, q = 3 with the same remainder goes up to 4.
    const __int128 twice = r * 2;
    if (twice > d || (twice == d && (q % 2 != 0)))
        q += 1;
    return std::int64_t(q);
}

} // namespace

Money Money::fromDouble(double value)
{
    // NaN and the infinities have no integer to round to; they count as 0.
    if (!std::isfinite(value))
        return {};
    return fromUnits(std::llround(value * double(Scale)));
}

std::optional<Money> Money::parse(const QString &text)
{
    QString t = text.trimmed();
    // Commas go wherever they stand: "1,250.00" reads as 1250.00, and "12,5" as 125.
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        i = 1;
    }
    std::int64_t whole = 0;
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool seenDigit = false;
    bool seenPoint = false;
    bool roundUpLast = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.')) {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (!c.isDigit())
            return std::nullopt;
        seenDigit = true;
        const int d = c.digitValue();
        if (!seenPoint) {
            if (whole > (INT64_MAX / Scale) / 10)
                return std::nullopt;
            whole = whole * 10 + d;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (fracDigits == 4) {
            // The fifth decimal only decides the rounding; later ones must still be digits but
            // change nothing. "0.00005" gives one unit, "0.000049" none.
            roundUpLast = d >= 5;
            ++fracDigits;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    // Fills up to four places: "12.5" has frac 5, which becomes 5000, and 125000 units in all.
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    // The sign comes last, so a half goes away from zero on both sides. The added unit may carry
    // into the whole part: "0.99995" gives 10000 units, which is 1.
    std::int64_t units = whole * Scale + frac + (roundUpLast ? 1 : 0);
    return fromUnits(negative ? -units : units);
}

Money Money::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // An integer is a whole amount, not a count of units: 5 becomes 50000 units.
        return whole(value.toLongLong());
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return parse(value.toString()).value_or(Money());
    default:
        if (value.canConvert<Money>())
            return value.value<Money>();
        return fromDouble(value.toDouble());
    }
}

std::int64_t Money::toWholeBanker() const
{
    return divBanker(m_units, Scale);
}

Money Money::roundUp() const
{
    // Integer division cuts toward zero, which is already upward for a negative amount: -1.2 gives
    // -1, while 1.0001 needs the added one and gives 2.
    std::int64_t q = m_units / Scale;
    if (m_units % Scale != 0 && m_units > 0)
        q += 1;
    return whole(q);
}

Money Money::roundCents() const
{
    const std::int64_t a = m_units < 0 ? -m_units : m_units;
    // Works on the magnitude so that both signs round alike: -1.005 is 10050 units, goes to 10100
    // and comes back as -1.01.
    const std::int64_t rounded = (a + 50) / 100 * 100;
    return fromUnits(m_units < 0 ? -rounded : rounded);
}

QString Money::format() const
{
    // to cents, half away from zero
    const std::int64_t a = m_units < 0 ? -m_units : m_units;
    std::int64_t cents = (a + 50) / 100;
    const QString s = QStringLiteral("%1.%2")
                          .arg(cents / 100)
                          .arg(cents % 100, 2, 10, QLatin1Char('0'));
    // The test on cents prevents a "-0.00": -0.004 shows as "0.00".
    return (m_units < 0 && cents != 0) ? QLatin1Char('-') + s : s;
}

QString Money::formatWhole() const
{
    return QString::number(toWholeBanker()) + QStringLiteral(".00");
}

QString Money::toPlainString() const
{
    // Written from the right into a buffer: one string made, as long lists print many.
    const std::uint64_t a = m_units < 0 ? 0 - std::uint64_t(m_units) : std::uint64_t(m_units);
    char buffer[32];
    char *const end = buffer + sizeof buffer;
    char *p = end;
    if (std::uint64_t f = a % Scale) {
        int digits = 4;
        while (f % 10 == 0) {
            f /= 10;
            --digits;
        }
        // Counts places instead of stopping when f runs out, which keeps the zeros after the
        // point: one unit is written as ".0001".
        for (int i = 0; i < digits; ++i, f /= 10)
            *--p = char('0' + f % 10);
        *--p = '.';
    }
    std::uint64_t whole = a / Scale;
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    if (m_units < 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

Money Money::percentOf(const Money &percent) const
{
    // Both factors carry Scale; dividing by one Scale and by 100 leaves units. 15 percent of 200
    // is 2000000 * 150000 / 1000000 = 300000 units, or 30.
    return fromUnits(divBanker(__int128(m_units) * percent.m_units, __int128(Scale) * 100));
}

Money operator*(const Money &a, const Money &b)
{
    return Money::fromUnits(divBanker(__int128(a.m_units) * b.m_units, Money::Scale));
}

Money operator/(const Money &a, std::int64_t n)
{
    return Money::fromUnits(divBanker(a.m_units, n));
}

Money operator/(const Money &a, const Money &b)
{
    // Both sides carry Scale, which would cancel out, so the dividend is raised by it first: 1 / 3
    // is 100000000 / 30000, giving 3333 units.
    return Money::fromUnits(divBanker(__int128(a.m_units) * Money::Scale, b.m_units));
}

} // namespace kv
