#include "platform/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vantimor::decimal {

namespace {

constexpr std::uint32_t limbBase = 1'000'000'000;
constexpr int limbDigits = 9;
// A whole number in base 10^9, the least significant limb first.
using Limbs = std::vector<std::uint32_t>;

void multiply(Limbs& n, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : n) {
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product % limbBase);
        carry = product / limbBase;
    }
    for (; carry > 0; carry /= limbBase) n.push_back(static_cast<std::uint32_t>(carry % limbBase));
}

std::uint32_t power(std::uint32_t base, int exponent) {
    std::uint32_t p = 1;
    for (int i = 0; i < exponent; ++i) p *= base;
    return p;
}

// n · base^exponent, a few factors at a time (each below 2^32).
void multiplyByPower(Limbs& n, std::uint32_t base, int exponent, int perStep) {
    for (int left = exponent; left > 0; left -= perStep) multiply(n, power(base, std::min(left, perStep)));
}

std::string digitsOf(const Limbs& n) {
    std::string out(n.size() * limbDigits, '0');
    auto at = out.end();
    for (std::uint32_t limb : n)
        for (int i = 0; i < limbDigits; ++i, limb /= 10) *--at = static_cast<char>('0' + limb % 10);
    const std::size_t first = out.find_first_not_of('0');
    return first == std::string::npos ? "0" : out.substr(first);
}

// The exact digits of a finite float (not negative) and the power of ten of the
// last: the float is m · 2^e, which is (m · 5^-e) · 10^e when e < 0.
struct ExactDecimal {
    std::string digits;
    int scale = 0;
};

ExactDecimal exactDecimal(float magnitude) {
    int e = 0;
    auto m = static_cast<std::uint32_t>(std::ldexp(std::frexp(magnitude, &e), 24));
    e -= 24;
    for (; m % 2 == 0 && e < 0; m /= 2) ++e;  // fewer fives to multiply by
    Limbs n{m};                                 // m < 2^24 < 10^9
    if (e > 0) multiplyByPower(n, 2, e, 31);
    else multiplyByPower(n, 5, -e, 13);
    return {digitsOf(n), std::min(e, 0)};
}

// One more in the last place; true when all were 9s (then 1000000).
bool addOne(std::string& digits) {
    for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
        if (*d != '9') {
            ++*d;
            return false;
        }
        *d = '0';
    }
    digits.front() = '1';
    return true;
}

}  // namespace

SevenDigits sevenDigits(float magnitude) {
    constexpr std::size_t kept = 7;
    ExactDecimal exact = exactDecimal(magnitude);
    std::string& d = exact.digits;
    int exponent = static_cast<int>(d.size()) - 1 + exact.scale;
    if (d.size() <= kept) return {d.append(kept - d.size(), '0'), exponent};
    const bool pastHalf = d[kept] > '5' || (d[kept] == '5' && d.find_first_not_of('0', kept + 1) != std::string::npos);
    const bool half = d[kept] == '5' && !pastHalf;
    const bool odd = (d[kept - 1] - '0') % 2 == 1;
    d.resize(kept);
    if ((pastHalf || (half && odd)) && addOne(d)) ++exponent;
    return {d, exponent};
}

void appendDecimal(std::string& out, unsigned long long n) {
    char digits[20];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

void appendHex4(std::string& out, unsigned n) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(n >> shift) & 15];
}

}  // namespace vantimor::decimal
