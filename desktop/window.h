// Placeholder: the window lands with the desktop host.
#pragma once
