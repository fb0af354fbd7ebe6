// A subcommand as the executable runs it, on texts: the input on standard
// input, what it writes to standard output and standard error kept.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "headless/commands.h"

namespace vantimor::headless::testing {

struct Outcome {
    int status = -1;
    std::string out, errors;
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }
};

template <class Arguments>
Outcome runCommandOn(int (*command)(const Arguments&, Streams), const Arguments& arguments,
                     const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out, err;
    Outcome o;
    o.status = command(arguments, {in, out, err});
    o.out = out.str();
    o.errors = err.str();
    return o;
}

}  // namespace vantimor::headless::testing
