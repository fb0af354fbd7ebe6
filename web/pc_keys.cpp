// Writes the page's module of the PC's keys (pc_keys.mjs) from the key table,
// at build time: the keys that have no character, each as [the key script's
// name, the browser's name of its key press ("" for none), code, scan].
//   pc_keys OUT
#include <fstream>
#include <iostream>

#include "platform/keyboard.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pc_keys OUT\n";
        return 2;
    }
    std::ofstream out(argv[1]);
    out << "// Made at build time from the PC's key table (platform/keyboard.h).\n"
           "export const namedKeys = [\n";
    for (const vantimor::NamedKey& named : vantimor::namedKeys)
        out << "  [\"" << named.name << "\", \"" << named.browserName << "\", " << int{named.key.code} << ", "
            << int{named.key.scan} << "],\n";
    out << "];\n";
    out.close();
    if (!out) {
        std::cerr << "pc_keys: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
