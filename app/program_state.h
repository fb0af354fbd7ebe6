// The whole state of the program, and the platform it runs on.
#pragma once

#include "animation/animation_state.h"
#include "app/scene.h"
#include "platform/console.h"
#include "platform/display.h"
#include "setup/tiles.h"

namespace vantimor {

struct Platform {
    Display& display;
    Console& console;
};

struct ProgramState {
    SceneTables tables;
    ViewSettings settings;
    Text pendingKey;  // the key handed from the animation to the menu
    ModeInfo mode;
    TileTable tileTable;
    AnimationState animation;
};

// The tables loaded and the settings at their starting values.
ProgramState startingState();

}  // namespace vantimor
