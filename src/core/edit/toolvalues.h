#pragma once
// The live values of the editing tools for the screen pass about to be drawn. The selection
// overlay only draws them; the mouse release commits them (ApplyScale, CommitRotation).

namespace tav {

class TForm2;

// Brings the live values up to date from the drag state and the view (screen scale and
// origin), in this order:
//   - a drag of the rotate tool over a selected photo too big to turn is refused: the
//     message, then back to the select tool (nothing stays selected), so the release that
//     follows turns nothing;
//   - fresh factors (1.0) and turn (0), the selection box from SelectMaxRect;
//   - with a selection: the selection-dependent buttons enabled (toolshow); the scale tool's
//     factors during a drag and its anchor when re-armed; the rotate tool's pivot and, during
//     a drag, its turn.
// Called before every screen drawing of the page.
void PrepareToolValues(TForm2& f);

}  // namespace tav
