#include "headless/trace.h"
