// Numbers in decimal, exactly, for the PC's PRINT: the same digits on every
// machine, without the C library's formatter (the page's largest function).
#pragma once

#include <string>

namespace vantimor::decimal {

// Seven significant digits of a float and the power of ten of the first:
// 1234.5678f gives {"1234568", 3}.
struct SevenDigits {
    std::string digits;  // seven of them, the first not 0
    int exponent = 0;
};

// The seven digits nearest the exact value of a finite float, not negative, an
// exact half going to the even one: as "%.6e" writes them (0 gives {"0000000", 0}).
SevenDigits sevenDigits(float magnitude);

// The digits of n, appended.
void appendDecimal(std::string& out, unsigned long long n);
// The low 16 bits of n as four hexadecimal digits, "0F1C".
void appendHex4(std::string& out, unsigned n);

}  // namespace vantimor::decimal
