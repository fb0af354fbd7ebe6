// The platform's calls as data, made from the lists in display.h and
// console.h: their names and argument kinds for traces, replays and help
// texts, and Relay, the one place where every call is passed on.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "platform/console.h"
#include "platform/display.h"

namespace vantimor {

#define VANTIMOR_CALLS(X) VANTIMOR_DISPLAY_CALLS(X) VANTIMOR_TEXT_CALLS(X) VANTIMOR_INPUT_CALLS(X)

// For a class that implements every call: its declarations.
#define VANTIMOR_OVERRIDE_CALL(result, name, parameters, arguments, kinds) result name parameters override;

#define VANTIMOR_CALL_NAME(result, name, parameters, arguments, kinds) name,
enum class Call { VANTIMOR_CALLS(VANTIMOR_CALL_NAME) endProgram };
#undef VANTIMOR_CALL_NAME

// display: the display calls; text: the text output calls; input: the calls
// that read keys and the clock; end: endProgram.
enum class CallGroup { display, text, input, end };
enum class ResultKind { none, integer, real, text };

struct CallInfo {
    Call call;
    std::string_view name;
    std::string_view arguments;  // one kind a letter, as in the lists
    ResultKind result;
    CallGroup group;
};

template <class R>
constexpr ResultKind resultKindOf() {
    if constexpr (std::is_same_v<R, void>) return ResultKind::none;
    else if constexpr (std::is_same_v<R, int>) return ResultKind::integer;
    else if constexpr (std::is_same_v<R, float>) return ResultKind::real;
    else {
        static_assert(std::is_same_v<R, Text>, "a call returns nothing, an int, a float or a Text");
        return ResultKind::text;
    }
}

#define VANTIMOR_CALL_ROW(group, result, name, parameters, arguments, kinds) \
    {Call::name, #name, kinds, resultKindOf<result>(), CallGroup::group},
#define VANTIMOR_DISPLAY_ROW(...) VANTIMOR_CALL_ROW(display, __VA_ARGS__)
#define VANTIMOR_TEXT_ROW(...) VANTIMOR_CALL_ROW(text, __VA_ARGS__)
#define VANTIMOR_INPUT_ROW(...) VANTIMOR_CALL_ROW(input, __VA_ARGS__)
inline constexpr CallInfo callTable[] = {
    VANTIMOR_DISPLAY_CALLS(VANTIMOR_DISPLAY_ROW) VANTIMOR_TEXT_CALLS(VANTIMOR_TEXT_ROW)
        VANTIMOR_INPUT_CALLS(VANTIMOR_INPUT_ROW){Call::endProgram, "endProgram", "", ResultKind::none, CallGroup::end},
};
#undef VANTIMOR_CALL_ROW
#undef VANTIMOR_DISPLAY_ROW
#undef VANTIMOR_TEXT_ROW
#undef VANTIMOR_INPUT_ROW

constexpr const CallInfo& callInfo(Call call) { return callTable[static_cast<std::size_t>(call)]; }

// nullptr for a name that is no call.
constexpr const CallInfo* findCall(std::string_view name) {
    for (const CallInfo& info : callTable)
        if (info.name == name) return &info;
    return nullptr;
}

namespace calls_detail {

template <class T>
constexpr bool kindFits(char kind) {
    using Plain = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Plain, int>) return kind == 'i';
    else if constexpr (std::is_same_v<Plain, Number>) return kind == 'n';
    else if constexpr (std::is_same_v<Plain, Text>) return kind == 't' || kind == 'x';
    else return false;
}

template <class C, class R, class... Parameters>
constexpr bool kindsFit(R (C::*)(Parameters...), std::string_view kinds) {
    if (kinds.size() != sizeof...(Parameters)) return false;
    std::size_t i = 0;
    return (kindFits<Parameters>(kinds[i++]) && ...);
}

constexpr bool tableInCallOrder() {
    std::size_t index = 0;
    for (const CallInfo& info : callTable)
        if (static_cast<std::size_t>(info.call) != index++) return false;
    return true;
}
static_assert(tableInCallOrder(), "callTable is indexed by Call");

#define VANTIMOR_CHECK_KINDS(interface, result, name, parameters, arguments, kinds) \
    static_assert(kindsFit(&interface::name, kinds), #name ": the kinds do not fit the parameters");
#define VANTIMOR_CHECK_DISPLAY(...) VANTIMOR_CHECK_KINDS(Display, __VA_ARGS__)
#define VANTIMOR_CHECK_CONSOLE(...) VANTIMOR_CHECK_KINDS(Console, __VA_ARGS__)
VANTIMOR_DISPLAY_CALLS(VANTIMOR_CHECK_DISPLAY)
VANTIMOR_TEXT_CALLS(VANTIMOR_CHECK_CONSOLE)
VANTIMOR_INPUT_CALLS(VANTIMOR_CHECK_CONSOLE)
#undef VANTIMOR_CHECK_KINDS
#undef VANTIMOR_CHECK_DISPLAY
#undef VANTIMOR_CHECK_CONSOLE

}  // namespace calls_detail

// Passes every call on to a display and a console through Derived's
//     template <Call C, class Make, class Arguments>
//     auto relay(Make make, const Arguments& arguments);
// where make() makes the call underneath and returns its result, and
// arguments is a tuple of references to the call's arguments (empty for
// endProgram, whose outcome is the platform's to tell). For endProgram,
// make() does not return.
template <class Derived>
class Relay : public Display, public Console {
public:
    Relay(Display& display, Console& console) : display_(display), console_(console) {}

#define VANTIMOR_RELAY_CALL(target, result, name, parameters, arguments, kinds)                   \
    result name parameters override {                                                            \
        return static_cast<Derived&>(*this).template relay<Call::name>(                          \
            [&]() -> result { return target.name arguments; }, std::forward_as_tuple arguments); \
    }
#define VANTIMOR_RELAY_DISPLAY(...) VANTIMOR_RELAY_CALL(display_, __VA_ARGS__)
#define VANTIMOR_RELAY_CONSOLE(...) VANTIMOR_RELAY_CALL(console_, __VA_ARGS__)
    VANTIMOR_DISPLAY_CALLS(VANTIMOR_RELAY_DISPLAY)
    VANTIMOR_TEXT_CALLS(VANTIMOR_RELAY_CONSOLE)
    VANTIMOR_INPUT_CALLS(VANTIMOR_RELAY_CONSOLE)
#undef VANTIMOR_RELAY_CALL
#undef VANTIMOR_RELAY_DISPLAY
#undef VANTIMOR_RELAY_CONSOLE

    [[noreturn]] void endProgram(Outcome outcome = Outcome::normal) override {
        static_cast<Derived&>(*this).template relay<Call::endProgram>([&] { console_.endProgram(outcome); },
                                                                      std::tuple<>());
        std::abort();  // not reached: endProgram does not return
    }

private:
    Display& display_;
    Console& console_;
};

}  // namespace vantimor
