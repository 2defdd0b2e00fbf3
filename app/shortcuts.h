// The main window's keyboard: Space play/pause, Left/Right step 0.1 s,
// Shift+Left/Right step 5 s, I and O set the start and end marks (these on the
// player page only), Ctrl+O open a video, Ctrl+S save the GIF, Delete leave
// the selected frames out (frame page only). Each key works like a click on
// its button, and only while that button is enabled. The tooltips name them.
#pragma once

class TForm1;

void InstallShortcuts(TForm1& form);
