#pragma once
// Auto Length on the 139 Mpx scan (registered by registerAutoLengthBenchmarks): bodies of known
// size, 100 to 2000 pixels long, added to the sheet; from a press to the midline; and the memory a
// press takes beyond the picture's.

// `lm_bench --autolength-memory`: in a process of its own, the sheet with its bodies, then one
// press on each; prints one JSON object with the peak resident size (VmHWM) before the presses
// and after each, and the window each read. Returns 0, or 2 on failure.
int runAutoLengthMemoryProbe();
