#pragma once
// Creates the three windows in their order (main, image, data), binds each to its process-wide
// reference (Form1, Form2, Form3) and the image window to the data window it reports to; each
// window takes picture files dropped on it.

void createForms();
// Deletes them again and clears the references (tests create a fresh set for each case).
void destroyForms();
