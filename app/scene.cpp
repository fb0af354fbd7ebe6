#include "app/scene.h"

namespace vantimor {

SceneTables loadSceneTables() {
    SceneTables tables;
    tables.thresholdMatrix = builtInThresholdMatrix;
    tables.cubeVertices = builtInCubeVertices;
    tables.cubeFaces = builtInCubeFaces;
    return tables;
}

}  // namespace vantimor
