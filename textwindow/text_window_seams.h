// Binds the message window into the interpreter, the compositor and the
// shell at start: DisplayText, the window's composition and its state cells.
#pragma once

void BindTextWindowSeams();
