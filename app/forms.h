#pragma once
// Creates the measurement (which owns its click history) and the three windows in their order
// (main, image, data), binds each window to its process-wide reference (Form1, Form2, Form3),
// hands the measurement to the main and image windows, and the data window to the image window
// that reports to it; each window takes picture files dropped on it. The measurement is
// kept in a recovery file of the user's state folder from its first record on.

class Measurement;
class RecoveryFile;

void createForms();
// Deletes them again and clears the references (tests create a fresh set for each case).
void destroyForms();

// The current measurement, owned here; valid from createForms() to destroyForms().
Measurement& theMeasurement();
// Where the measurement is kept for recovery; valid from createForms() to destroyForms().
RecoveryFile& theRecoveryFile();
