#pragma once
// The wait cursor over all three windows while a command works: put up by a BusyCursor, taken
// down when the last one goes, whichever way its scope is left. A message box shown in the middle
// of the work gets the normal cursor back for as long as it is open (NormalCursor).

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Takes the wait cursor away while it lives, and puts it back afterwards if work is still going
// on. Used around every message box: the user is asked something, the program is not busy.
class NormalCursor {
public:
    NormalCursor();
    ~NormalCursor();
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;
};

// How many times the wait cursor has been put up since the program started; lets a test tell
// that a command showed it even where nothing else happens while it works.
int busyCursorShowings();
