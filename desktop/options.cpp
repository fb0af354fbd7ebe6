#include "desktop/options.h"

#include <CLI/CLI.hpp>

#include <charconv>

#include "app/menu.h"
#include "files/errors.h"
#include "monitor/look.h"
#include "pictures/monitor_picture.h"

namespace vantimor::desktop {

namespace {

// "1 to 7", from the menu's table.
std::string modeKeys() { return std::string(firstModeKey) + " to " + std::string(lastModeKey); }

std::string description() {
    return "vantimor: a turning cube in the CGA, EGA and VGA graphics modes of an emulated PC,\n"
           "shown in a window as a 4:3 monitor would show it.\n\n"
           "Keys in the menu: " + modeKeys() + " choose a mode, x cycles the aspect-ratio correction,\n"
           "0 or Esc quit. While the cube turns: + and - zoom, f or Tab cycles the fill style,\n"
           "a digit, Esc, Enter or Space return to the menu. Alt+Enter toggles fullscreen.\n"
           "F7 cycles the monitor's looks (--scaling), F9 saves a screenshot, F10 starts\n"
           "and stops a recording (the program never sees these four).";
}

constexpr const char* footer =
    "\nThe options change only the window; the demo starts with its own settings.\n"
    "With standard input redirected, the keys are read from it, one key a byte.\n"
    "Screenshots and recordings go to the picture folder (XDG_PICTURES_DIR of\n"
    "user-dirs.dirs, else ~/Pictures), named by date and time, never replacing a file:\n"
    "F9 writes vantimor-DATE-TIME.png at the mode's resolution and\n"
    "vantimor-DATE-TIME-monitor.png, the 4:3 monitor in the look in force at\n"
    "--screenshot-height (1600 x 1200 by default, whatever the window's size); F10\n"
    "records vantimor-DATE-TIME.webm, a VP9 video of 640 x 480 in the look in force\n"
    "with the pictures' real durations (.webp, an animated WebP, or .gif with\n"
    "--record-format or the settings' recording). A picture takes its name (the next\n"
    "free one: -2, -3, ...) only once complete; one cut short (SIGHUP, SIGKILL, the\n"
    "display lost) leaves nothing. A notice over the monitor, for two seconds, the\n"
    "window's title and standard error say what was saved (a recording's length\n"
    "too) or why not, and which look F7 chose.\n"
    "The looks: sharp repeats each pixel to the largest whole multiple that fits\n"
    "and smooths the rest to fill the 4:3 monitor. pixel keeps every row exact: the\n"
    "rows repeated by the largest whole multiple whose 4:3 picture fits, the\n"
    "columns by a whole multiple where one comes within 5 % of 4:3, else to the\n"
    "next whole multiple above the 4:3 width and brought to it linearly (each\n"
    "column one of the picture's or a blend of two neighbours, at most one at a\n"
    "border), centred with black around. crt shows the monitor as a VGA CRT lit it:\n"
    "the rows as scanlines (the 200-line modes scanned twice, so 400; 350; 480), dark\n"
    "between them only where each gets 3 pixels of the screen or more (from 1200\n"
    "pixels high for 400 lines), the beam's spot softer for bright dots, and an\n"
    "aperture grille at the screen's own pixels; light added in linear light.\n"
    "The settings file, $XDG_CONFIG_HOME/vantimor/vantimor.conf (else\n"
    "~/.config/vantimor/vantimor.conf), holds NAME = VALUE lines (TOML) under the\n"
    "options: scaling = \"pixel\", fullscreen = true, window = \"1280x960\",\n"
    "position = [X, Y], display = N, pictures = \"/a/folder\", recording = \"gif\"\n"
    "(or \"webp\", \"webm\"), screenshot-height = N. When the demo ends, the window writes\n"
    "the size, position, full screen and look it was left in into the file's own\n"
    "lines, keeping every other line; a file with a wrong line is read without it\n"
    "and left as it is.\n"
    "VANTIMOR_TIMING_LOG=FILE writes a record of the window's timing into FILE\n"
    "(for scripts/measure-desktop.sh); it changes nothing the demo does.\n"
    "--trace FILE records the session as vantimor-headless run --trace does, each\n"
    "waitVerticalRetrace with the time since the start; vantimor-headless rerun FILE\n"
    "runs it again, call for call. FILE is complete once the demo has ended.\n"
    "Exit status: 0 when the demo ends normally, 1 after the PC's fatal error report\n"
    "or without a display, 2 for a usage error.\n"
    "On a machine without a display, use vantimor-headless.";

constexpr Size largestWindow{16384, 16384};

// "320x240 to 16384x16384".
std::string windowSizes() {
    const auto text = [](Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); };
    return text(smallestWindow) + " to " + text(largestWindow);
}

std::optional<int> parseSide(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end || value < low || value > high) return std::nullopt;
    return value;
}

struct UsageError {
    std::string message;
};

}  // namespace

std::optional<Size> parseWindowSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos || text.find_first_not_of("0123456789x") != std::string::npos) return std::nullopt;
    const std::optional<int> width = parseSide(text.substr(0, x), smallestWindow.width, largestWindow.width);
    const std::optional<int> height = parseSide(text.substr(x + 1), smallestWindow.height, largestWindow.height);
    if (!width || !height) return std::nullopt;
    return Size{*width, *height};
}

CommandLine readCommandLine(int argc, const char* const* argv, const std::string& version, std::ostream& out,
                            std::ostream& err, const std::function<WindowOptions(const CommandLine&)>& settings) {
    CLI::App app{description(), "vantimor"};
    app.footer(footer);
    app.set_version_flag("--version", "vantimor " + version);
    CommandLine result;
    std::string size, scaling, screenshotHeight, recordFormat;
    bool fullscreen = false;
    int display = 0;
    app.add_flag("--fullscreen", fullscreen, "Start in full screen (Alt+Enter leaves it)");
    app.add_option("--window", size,
                   "The window's size, " + windowSizes() + ", reduced to fit the screen; "
                   "default 1280x960 or the largest 4:3 that fits")
        ->type_name("WxH");
    app.add_option("--scaling", scaling,
                   "The monitor's look (F7 cycles them): sharp (the default), whole multiples, then "
                   "smoothly to fill the 4:3 monitor; pixel, every row exact at 4:3, black around; "
                   "crt, as a VGA CRT shows it (scanlines, phosphor mask)")
        ->type_name(scalingNames());
    app.add_option("--screenshot-height", screenshotHeight,
                   "Height of F9's monitor picture, 1 to 4320 pixels (4:3); default 1200")
        ->type_name("N");
    app.add_option("--record-format", recordFormat,
                   "The format of F10's recordings: webm (VP9 video, the default), webp (animated WebP) or gif")
        ->type_name("webp|gif|webm");
    app.add_option("--display", display, "The monitor to open on (and go full screen on), from 0")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    CLI::Option* config = app.add_option("--config", result.config,
                                         "Read the settings from FILE (and remember them there) instead of "
                                         "~/.config/vantimor/vantimor.conf")
                              ->type_name("FILE");
    app.add_flag("--no-config", result.noConfig, "Read no settings file and write none")->excludes(config);
    app.add_option("--trace", result.trace,
                   "Write the session's call trace to FILE (- for standard output), for "
                   "vantimor-headless rerun")
        ->type_name("FILE");
    try {
        app.parse(argc, argv);
        if (app.count("--config") && result.config.empty())
            throw UsageError{"--config needs a file's name, not an empty one"};
        if (settings) result.window = settings(result);
        if (fullscreen) result.window.fullscreen = true;
        if (app.count("--display")) result.window.display = display;
        if (app.count("--window")) {
            result.window.size = parseWindowSize(size);
            if (!result.window.size)
                throw UsageError{"--window takes the window's size as WIDTHxHEIGHT in pixels, from " + windowSizes() +
                                 " (for example 800x600), not '" + size + "'"};
        }
        if (app.count("--trace") && result.trace.empty())
            throw UsageError{"--trace needs a file's name, not an empty one"};
        if (app.count("--scaling")) {
            const std::optional<Scaling> s = scalingNamed(scaling);
            if (!s) throw UsageError{"--scaling takes one of " + scalingNames() + ", not '" + scaling + "'"};
            result.window.scaling = *s;
        }
        if (app.count("--record-format")) {
            const std::optional<pictures::AnimationFormat> format = pictures::animationFormatNamed(recordFormat);
            if (!format)
                throw UsageError{"--record-format takes one of webp|gif|webm, not '" + recordFormat + "'"};
            result.window.recording = *format;
        }
        if (app.count("--screenshot-height")) {
            const std::optional<int> height = parseSide(screenshotHeight, 1, pictures::largestHeight);
            if (!height)
                throw UsageError{"--screenshot-height takes a whole number of pixels from 1 to " +
                                 std::to_string(pictures::largestHeight) + ", not '" + screenshotHeight + "'"};
            result.window.screenshotHeight = *height;
        }
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        result.exitStatus = 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << '\n';
        result.exitStatus = 0;
    } catch (const CLI::ExtrasError& e) {
        err << "vantimor: " << escaped(e.what()) << "\n"
            << "vantimor takes no arguments, only the options that vantimor --help lists.\n";
        result.exitStatus = 2;
    } catch (const CLI::ParseError& e) {
        err << "vantimor: " << escaped(e.what()) << "\n(see vantimor --help)\n";
        result.exitStatus = 2;
    } catch (const UsageError& e) {
        err << "vantimor: " << escaped(e.message) << ".\n";
        result.exitStatus = 2;
    }
    return result;
}

}  // namespace vantimor::desktop
