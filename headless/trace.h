// Placeholder: the call trace recorder lands with the headless runner.
#pragma once
