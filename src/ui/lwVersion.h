#pragma once

// The console's version as shown in the window title and the about box.
inline constexpr char LW_VERSION_TEXT[] = "0.8";
