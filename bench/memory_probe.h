#pragma once
// Peak resident memory of the program after loading one picture, measured in a process of its own
// so that nothing else the benchmarks did counts.

// `lm_bench --memory [<input name>]`: starts the program, loads the input (by default the 139 Mpx
// one), then shows the full-size picture and clicks once, paints every zoom in both views, and
// presses in Auto Length on the sheet's longest specimen in the reduced view and in the full-size
// one; prints one JSON object with the peak resident sizes (VmHWM) in bytes at each step, the
// file's size, the pixel count and the budget (3 bytes per pixel + 60 MiB). Returns 0 when the
// peak after loading and after zooming is within the budget, 1 when not, 2 on failure.
int runMemoryProbe(int argc, char** argv);
