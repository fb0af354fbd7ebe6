// vantimor: the demo in a desktop window.
#include <clocale>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/vantimor.h"
#include "desktop/host.h"
#include "desktop/options.h"
#include "desktop/settings.h"
#include "files/errors.h"

#ifndef VANTIMOR_VERSION
// Used when the build defines no version, so that --version still has something to print.
#define VANTIMOR_VERSION "unknown"
#endif

namespace {

using vantimor::desktop::CommandLine;
using vantimor::desktop::SettingsFile;
using vantimor::desktop::WindowOptions;

// The settings file that the command line names, read and its problems told.
// The problems stay in the file's object for the window to show as well.
WindowOptions readSettings(const CommandLine& command, SettingsFile& file) {
    if (command.noConfig) return {};
    const std::filesystem::path path =
        command.config.empty() ? vantimor::desktop::settingsPath() : std::filesystem::path(command.config);
    file = SettingsFile::read(path);
    for (const std::string& problem : file.problems()) std::cerr << "vantimor: " << problem << '\n';
    if (!file.problems().empty())
        std::cerr << "vantimor: those settings take their defaults, and " << file.path().string()
                  << " stays as it is until they are put right.\n";
    return file.options();
}

// The window's notice of a settings file's problems: the first, as standard
// error has it, and how many more there are.
std::string settingsNotice(const SettingsFile& file) {
    const std::vector<std::string>& problems = file.problems();
    if (problems.empty()) return "";
    if (problems.size() == 1) return problems.front();
    return problems.front() + " (and " + std::to_string(problems.size() - 1) + " more on standard error)";
}

}  // namespace

int main(int argc, char** argv) {
    // The character set only, from the environment: X then takes the UTF-8
    // title as well. Numbers, times and messages stay in the C locale's form.
    std::setlocale(LC_CTYPE, "");
    try {
        SettingsFile settings;
        const CommandLine command =
            vantimor::desktop::readCommandLine(argc, argv, VANTIMOR_VERSION, std::cout, std::cerr,
                                               [&](const CommandLine& line) { return readSettings(line, settings); });
        if (command.exitStatus) return *command.exitStatus;
        std::optional<WindowOptions> leftAs;
        const int status = vantimor::desktop::runDesktop(vantimor::runVantimor, command.window, command.trace,
                                                         &leftAs, settingsNotice(settings));
        try {
            if (leftAs) settings.remember(*leftAs);
        } catch (const vantimor::OutputError& e) {
            std::cerr << "vantimor: the window's settings are not remembered: " << e.message << '\n';
        }
        return status;
    } catch (const std::bad_alloc&) {
        std::cerr << "vantimor: out of memory" << std::endl;
        return 1;
    }
}
