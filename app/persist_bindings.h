// Puts the save subsystem into the interpreter's and the shell's seams, and
// its part of the engine reset.
#pragma once

// Once per process, before the first script start.
void BindPersistSubsystem();
// The reset's save steps: saving on, no load pending.
void ResetPersistState();
