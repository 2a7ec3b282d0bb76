#pragma once
// Measure All on the 139 Mpx scan with 2000 animals of known length added to its paper
// (registered by registerMeasureAllBenchmarks): the whole sheet measured, beside OpenCV's own
// threshold and connected components over the same picture and beside a peer pipeline in Python;
// 100 000 specks; how soon a cancel is obeyed; and the memory it takes beyond the picture.

// `lm_bench --measure-all-memory`: in a process of its own, the sheet, then Measure All on it;
// prints one JSON object with the resident size before and the peak during (VmHWM, reset just
// before). Returns 0, or 2 on failure.
int runMeasureAllMemoryProbe();
