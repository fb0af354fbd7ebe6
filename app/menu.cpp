#include "app/menu.h"

namespace vantimor {

namespace {

const Text escKey(1, '\x1b');

void drawMenuScreen(Platform& platform) {
    platform.display.setDisplayMode(0);
    platform.console.setTextSize(80, 25);
    platform.console.setTextColor(7, 0);
    platform.display.clearScreen();
    platform.console.moveCursor(3, 1);
    for (const ModeChoice& choice : ModeTable) platform.console.printLine(Text(choice.menuLine));
    platform.console.printLine(Text());
    platform.console.printLine(Text(quitLine));
}

const ModeChoice* choiceFor(const Text& key) {
    for (const ModeChoice& choice : ModeTable)
        if (key == choice.key) return &choice;
    return nullptr;
}

void handleMenuKey(Platform& platform, ProgramState& state, const Text& key) {
    if (key == "0" || key == escKey) platform.console.endProgram();
    if (key == "x" || key == "X") {
        state.settings.aspectSetting = static_cast<std::int16_t>((state.settings.aspectSetting + 1) % 4);
        return;
    }
    if (const ModeChoice* choice = choiceFor(key)) {
        state.mode.modeNumber = choice->modeNumber;
        state.mode.displayLines = choice->displayLines;
        if (choice->paged) state.mode.paged = true;
    }
}

}  // namespace

Text aspectLine(std::int16_t aspectSetting) {
    Text line = " x - Aspect ratio (currently ";
    line += aspectNames[static_cast<std::size_t>(aspectSetting)];
    line += ") ";
    return line;
}

void runMenu(Platform& platform, ProgramState& state) {
    drawMenuScreen(platform);
    state.mode.modeNumber = 0;
    state.mode.paged = false;
    for (;;) {
        platform.console.moveCursor(2, 1);
        platform.console.printLine(aspectLine(state.settings.aspectSetting));
        const Text key = state.pendingKey.empty() ? platform.console.readKeyWait() : state.pendingKey;
        handleMenuKey(platform, state, key);
        state.pendingKey.clear();
        if (state.mode.modeNumber != 0) return;
    }
}

}  // namespace vantimor
