#pragma once
// The ways a press on the picture can be measured: the four of the Measurement menu that click
// processing knows, and those that measure objects found in the picture or traced on it.

enum class Mode { Single, Series, Standard, Counting, AutoLength, MeasureAll, SegmentedLine };
