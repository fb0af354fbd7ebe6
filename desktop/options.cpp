#include "desktop/options.h"

#include <CLI/CLI.hpp>

namespace vantimor::desktop {

namespace {

constexpr const char* description =
    "vantimor: a turning cube in the CGA, EGA and VGA graphics modes of an emulated PC,\n"
    "shown in a window as a 4:3 monitor would show it.\n\n"
    "Keys in the menu: 1 to 7 choose a mode, x cycles the aspect-ratio correction,\n"
    "0 or Esc quit. While the cube turns: + and - zoom, f or Tab cycles the fill style,\n"
    "a digit, Esc, Enter or Space return to the menu. Alt+Enter toggles fullscreen.\n\n"
    "With standard input redirected, the keys are read from it, one key a byte.\n"
    "VANTIMOR_TIMING_LOG=FILE writes a record of the window's timing into FILE\n"
    "(for scripts/measure-desktop.sh); it changes nothing the demo does.\n"
    "On a machine without a display, use vantimor-headless.";

}  // namespace

std::optional<int> readCommandLine(int argc, const char* const* argv, const std::string& version,
                                   std::ostream& out, std::ostream& err) {
    CLI::App app{description, "vantimor"};
    app.set_version_flag("--version", "vantimor " + version);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "vantimor: " << e.what() << "\n"
            << "vantimor takes no arguments (see vantimor --help).\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace vantimor::desktop
