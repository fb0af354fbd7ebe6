#include "desktop/keys.h"

#include <gtest/gtest.h>

namespace vantimor::desktop {
namespace {

struct KeyCase {
    HostKey host;
    std::uint8_t code, scan;
};

const KeyCase keyCases[] = {
    {HostKey::escape, 27, 0},   {HostKey::enter, 13, 0},     {HostKey::tab, 9, 0},
    {HostKey::backspace, 8, 0}, {HostKey::up, 0, 72},        {HostKey::down, 0, 80},
    {HostKey::left, 0, 75},     {HostKey::right, 0, 77},     {HostKey::home, 0, 71},
    {HostKey::end, 0, 79},      {HostKey::pageUp, 0, 73},    {HostKey::pageDown, 0, 81},
    {HostKey::insert, 0, 82},   {HostKey::del, 0, 83},       {HostKey::f1, 0, 59},
    {HostKey::f2, 0, 60},       {HostKey::f3, 0, 61},        {HostKey::f4, 0, 62},
    {HostKey::f5, 0, 63},       {HostKey::f6, 0, 64},        {HostKey::f7, 0, 65},
    {HostKey::f8, 0, 66},       {HostKey::f9, 0, 67},        {HostKey::f10, 0, 68},
    {HostKey::f11, 0, 133},     {HostKey::f12, 0, 134},
};

TEST(PcKey, GivesThePcCodeOrScanCodeOfEveryKey) {
    for (const KeyCase& c : keyCases) {
        const Key key = pcKey(c.host);
        EXPECT_EQ(key.code, c.code) << static_cast<int>(c.host);
        EXPECT_EQ(key.scan, c.scan) << static_cast<int>(c.host);
    }
}

struct TextCase {
    const char* utf8;
    int code;  // -1: no key
};

const TextCase textCases[] = {
    {"a", 'a'},         {"X", 'X'},       {" ", ' '},        {"+", '+'},
    {"~", '~'},         {"\xC3\xA9", 0xE9},  // é
    {"\xC3\xBF", 0xFF},   // ÿ, the last of Latin-1
    {"\xC2\xA3", 0xA3},   // £
    {"\xC4\x80", -1},     // Ā, past Latin-1
    {"\xE2\x82\xAC", -1},  // €
    {"\xF0\x9F\x98\x80", -1},  // an emoji
    {"ab", -1},           // two characters at once
    {"\xC3", -1},         // cut short
    {"\xC1\x81", -1},     // an overlong 'A'
    {"\xC3\x28", -1},     // a bad continuation byte
    {"", -1},             {"\x1B", -1},     {"\x7F", -1},
};

TEST(TextKey, TakesOneLatin1CharacterAndNothingElse) {
    for (const TextCase& c : textCases) {
        const std::optional<Key> key = textKey(c.utf8);
        if (c.code < 0) {
            EXPECT_FALSE(key.has_value()) << c.utf8;
        } else {
            ASSERT_TRUE(key.has_value()) << c.utf8;
            EXPECT_EQ(key->code, c.code) << c.utf8;
            EXPECT_EQ(key->scan, 0) << c.utf8;
        }
    }
}

}  // namespace
}  // namespace vantimor::desktop
