// The message of the emulated PC's error that an operation raises, or "" when
// it raises none.
#pragma once

#include <functional>
#include <string>

#include "platform/fault.h"

namespace vantimor::graphics {

inline std::string faultOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const PcFault& fault) {
        return fault.message;
    }
    return "";
}

}  // namespace vantimor::graphics
