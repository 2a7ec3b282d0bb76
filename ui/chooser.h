#pragma once
// The program's two choosers (scanner preset, replicate label): editable combo boxes that complete
// a typed beginning of an item inline, ignoring case but keeping the typed characters, accept any
// other text, and never add what was typed to their items.

class QComboBox;

// Makes `combo` such a chooser. Qt's own editable combo box would, when editing finishes (Return,
// or the focus moving on), replace a text that equals an item but for case by that item: "r1"
// would become "R1". Here the text stays exactly as typed.
void makeChooser(QComboBox* combo);
