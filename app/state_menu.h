#pragma once
// The state menu: a popup of the eight states with a bar that wraps at
// both ends. Shown at start-up and on F2.

namespace app {

// Runs the menu. The bar opens on StartState (row 1 when it is 0) and
// CurrentState follows it. Enter sets DataFileName and StateAdjective from
// the bar's row; Esc leaves them as they were. Afterwards StartState equals
// CurrentState, the viewport is the whole screen and the menu's window is
// left on the screen for the caller to draw over.
void ChooseState();

// Draws the bar on newRow and the plain colours on oldRow (rows 1-8).
void MoveStateBar(int newRow, int oldRow);

}  // namespace app
