#include "headless/replay.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>

#include "headless/errors.h"

namespace vantimor::headless {

namespace {

using Json = nlohmann::json;

constexpr double exactIntegerLimit = 9007199254740992.0;  // 2^53

std::string trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// nlohmann's messages start with "[json.exception.parse_error.101] ".
std::string jsonMessage(const Json::exception& e) {
    const std::string what = e.what();
    const std::size_t end = what.find("] ");
    return end == std::string::npos ? what : what.substr(end + 2);
}

struct ArgumentCheck {
    int line;
    std::string_view call;
    std::size_t index;  // counted from 1

    [[noreturn]] void refuse(const std::string& what) const {
        throw LineError{line, "argument " + std::to_string(index) + " of " + std::string(call) +
                                  " " + what};
    }
};

Number integerArgument(const Json& value, const ArgumentCheck& check) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(highest))
            check.refuse("is out of the 32-bit integer range");
    } else if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < lowest || v > highest) check.refuse("is out of the 32-bit integer range");
    } else {
        check.refuse("must be an integer, not " + value.dump());
    }
    return Number::whole(static_cast<double>(value.get<std::int64_t>()));
}

// An integer that a double holds exactly stays an integer; a larger one is
// taken as the real nearest to it.
Number numberArgument(const Json& value, const ArgumentCheck& check) {
    if (!value.is_number()) check.refuse("must be a number, not " + value.dump());
    const double v = value.get<double>();
    if (value.is_number_float()) return Number::real(v);
    if (v >= -exactIntegerLimit && v <= exactIntegerLimit) return Number::whole(v);
    return Number::real(v);
}

Text textArgument(const Json& value, const ArgumentCheck& check) {
    if (!value.is_string()) check.refuse("must be a string, not " + value.dump());
    std::optional<Text> bytes = utf8ToLatin1(value.get_ref<const std::string&>());
    if (!bytes) check.refuse("has a character above code 255 (texts are bytes)");
    return *bytes;
}

Text tileArgument(const Json& value, const ArgumentCheck& check) {
    if (!value.is_string()) check.refuse("must be a hexadecimal string, not " + value.dump());
    std::optional<Text> bytes = hexToBytes(value.get_ref<const std::string&>());
    if (!bytes) check.refuse("must be pairs of hexadecimal digits, two a byte");
    return *bytes;
}

const CallInfo& replayableCall(const Json& op, int line) {
    if (!op.is_string()) throw LineError{line, "\"op\" must be a string, not " + op.dump()};
    const std::string& name = op.get_ref<const std::string&>();
    const CallInfo* info = findCall(name);
    if (!info) throw LineError{line, "unknown operation \"" + name + "\""};
    if (!info->replayable)
        throw LineError{line, name + " cannot be replayed (only the display operations, the text "
                                     "output operations and endProgram)"};
    return *info;
}

ReplayCall callOfLine(const Json& object, int line) {
    const CallInfo& info = replayableCall(object["op"], line);
    static const Json noArguments = Json::array();
    const auto args = object.find("args");
    const Json& list = args == object.end() ? noArguments : *args;
    if (!list.is_array()) throw LineError{line, "\"args\" must be an array, not " + list.dump()};
    if (list.size() != info.arguments.size())
        throw LineError{line, std::string(info.name) + " takes " +
                                  std::to_string(info.arguments.size()) + " arguments, not " +
                                  std::to_string(list.size())};
    ReplayCall call;
    call.call = info.call;
    call.line = line;
    std::size_t number = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const ArgumentCheck check{line, info.name, i + 1};
        switch (info.arguments[i]) {
            case 'i': call.numbers[number++] = integerArgument(list[i], check); break;
            case 'n': call.numbers[number++] = numberArgument(list[i], check); break;
            case 't': call.bytes = textArgument(list[i], check); break;
            case 'x': call.bytes = tileArgument(list[i], check); break;
        }
    }
    return call;
}

int integer(Number n) { return static_cast<int>(n.value); }

}  // namespace

std::optional<Text> utf8ToLatin1(std::string_view utf8) {
    Text out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            out += static_cast<char>(((b & 0x03) << 6) | (utf8[i + 1] & 0x3F));
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<Text> hexToBytes(std::string_view hex) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return std::nullopt;
    Text out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

std::optional<ReplayCall> parseReplayLine(std::string_view text, int line) {
    const std::string content = trimmed(text);
    if (content.empty()) return std::nullopt;
    Json object;
    try {
        object = Json::parse(content);
    } catch (const Json::exception& e) {
        throw LineError{line, "not valid JSON: " + jsonMessage(e)};
    }
    if (!object.is_object()) throw LineError{line, "not a JSON object"};
    if (!object.contains("op")) {
        if (object.contains("capture") || object.contains("fatal") || object.contains("exit"))
            return std::nullopt;  // the trace's own lines
        throw LineError{line, "no \"op\""};
    }
    return callOfLine(object, line);
}

std::vector<ReplayCall> parseReplay(std::istream& in) {
    std::vector<ReplayCall> calls;
    std::string text;
    int line = 0;
    while (std::getline(in, text))
        if (std::optional<ReplayCall> call = parseReplayLine(text, ++line)) calls.push_back(*call);
    return calls;
}

void executeReplay(const std::vector<ReplayCall>& calls, Display& display, Console& console) {
    for (const ReplayCall& c : calls) {
        const auto& n = c.numbers;
        switch (c.call) {
            case Call::setDisplayMode: display.setDisplayMode(integer(n[0])); break;
            case Call::setPages: display.setPages(integer(n[0]), integer(n[1])); break;
            case Call::clearScreen: display.clearScreen(); break;
            case Call::setPaletteEntry: display.setPaletteEntry(integer(n[0]), integer(n[1])); break;
            case Call::setWorldWindow: display.setWorldWindow(n[0], n[1], n[2], n[3]); break;
            case Call::setPixel: display.setPixel(n[0], n[1], integer(n[2])); break;
            case Call::readPixel: display.readPixel(n[0], n[1]); break;
            case Call::drawLine: display.drawLine(n[0], n[1], n[2], n[3], integer(n[4])); break;
            case Call::drawLineTo: display.drawLineTo(n[0], n[1], integer(n[2])); break;
            case Call::fillBox: display.fillBox(n[0], n[1], n[2], n[3], integer(n[4])); break;
            case Call::floodFill: display.floodFill(n[0], n[1], integer(n[2]), integer(n[3])); break;
            case Call::tileFill: display.tileFill(n[0], n[1], c.bytes, integer(n[2])); break;
            case Call::waitVerticalRetrace: display.waitVerticalRetrace(); break;
            case Call::setTextSize: console.setTextSize(integer(n[0]), integer(n[1])); break;
            case Call::setTextColor: console.setTextColor(integer(n[0]), integer(n[1])); break;
            case Call::moveCursor: console.moveCursor(integer(n[0]), integer(n[1])); break;
            case Call::printLine: console.printLine(c.bytes); break;
            case Call::printNumber: console.printNumber(n[0]); break;
            case Call::printNumberLine: console.printNumberLine(n[0]); break;
            case Call::endProgram: console.endProgram(); break;
            case Call::readKeyWait:
            case Call::readKeyNow:
            case Call::secondsSinceMidnight: break;  // refused when read
        }
    }
}

}  // namespace vantimor::headless
