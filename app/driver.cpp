// The outer loop: menu, mode set-up, frames, back to the menu.
#include "animation/frame.h"
#include "app/menu.h"
#include "app/program_state.h"
#include "app/vantimor.h"
#include "setup/mode_setup.h"

namespace vantimor {

ProgramState startingState() {
    ProgramState state;
    state.tables = loadSceneTables();
    state.settings = ViewSettings{};
    state.pendingKey.clear();
    return state;
}

void runVantimor(Display& display, Console& console) {
    Platform platform{display, console};
    ProgramState state = startingState();
    for (;;) {
        runMenu(platform, state);
        setUpMode(platform, state);
        do runFrame(platform, state);
        while (state.mode.modeNumber != 0);
    }
}

}  // namespace vantimor
