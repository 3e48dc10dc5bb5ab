#pragma once

// kv::Money: an amount in fixed cents, the one type of every figure the shop stores, shows or
// prints.

#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

namespace kv {

// Fixed-point currency with four decimals (ten-thousandths), as the screens and the day
// book count money. Arithmetic is exact; conversions to whole numbers follow the rules of
// the shop: banker's rounding for amounts, rounding up for VAT.
class Money
{
public:
    static constexpr std::int64_t Scale = 10000;
    // The amounts a shop handles have at most twelve digits before the point: the boxes take
    // no more, and a figure beyond them is no amount of a bill.
    static constexpr int MaxWholeDigits = 12;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units)
    {
        Money m;
        m.m_units = units;
        return m;
    }
    static constexpr Money whole(std::int64_t amount) { return fromUnits(amount * Scale); }
    // Nearest ten-thousandth (a half away from zero).
    static Money fromDouble(double value);
    // Accepts "1250", "1250.5", "-3.25", " 1,250.00 ". Empty or malformed text gives nothing.
    static std::optional<Money> parse(const QString &text);
    // Reads a database or control value: null and empty give 0, text is parsed, numbers
    // are taken to the nearest ten-thousandth. Malformed text gives 0.
    static Money fromVariant(const QVariant &value);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    // For binding into SQL: a double is exact to four decimals for every amount a shop has.
    QVariant toVariant() const { return QVariant(toDouble()); }

    bool isZero() const { return m_units == 0; }
    bool hasFraction() const { return m_units % Scale != 0; }
    // At most MaxWholeDigits digits before the point, either sign.
    bool fitsWholeDigits() const
    {
        constexpr std::int64_t limit = 1'000'000'000'000 * Scale; // 10^MaxWholeDigits
        return m_units > -limit && m_units < limit;
    }

    // Whole number, a half to the even one (2.5 gives 2, 3.5 gives 4).
    std::int64_t toWholeBanker() const;
    Money roundBanker() const { return whole(toWholeBanker()); }
    // Raised to the next whole number when it has a fraction (VAT); a whole amount stays.
    Money roundUp() const;
    // Two decimals, a half away from zero, as format() shows it.
    Money roundCents() const;
    std::int64_t toWholeUp() const { return roundUp().m_units / Scale; }

    // "1250.00": two decimals, rounded half away from zero, no grouping.
    QString format() const;
    // The whole part banker-rounded followed by ".00", as the printed amounts are shown.
    QString formatWhole() const;
    // Shortest text: "1250", "12.5", "-0.0001".
    QString toPlainString() const;

    // amount * percent / 100, exact to four decimals (banker's rounding on the last place).
    Money percentOf(const Money &percent) const;

    Money operator-() const { return fromUnits(-m_units); }
    Money &operator+=(const Money &o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money &operator-=(const Money &o)
    {
        m_units -= o.m_units;
        return *this;
    }
    friend Money operator+(Money a, const Money &b) { return a += b; }
    friend Money operator-(Money a, const Money &b) { return a -= b; }
    // Currency times currency: exact to four decimals, banker's rounding on the last place.
    friend Money operator*(const Money &a, const Money &b);
    friend Money operator*(const Money &a, std::int64_t n) { return fromUnits(a.m_units * n); }
    // Division to four decimals, banker's rounding on the last place. Divisor must not be 0.
    friend Money operator/(const Money &a, std::int64_t n);
    friend Money operator/(const Money &a, const Money &b);

    friend constexpr auto operator<=>(const Money &, const Money &) = default;
    friend constexpr bool operator==(const Money &, const Money &) = default;

private:
    std::int64_t m_units = 0;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::Money)
