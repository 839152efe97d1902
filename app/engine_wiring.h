// The one place where the engine is put together: every seam a lower layer
// calls upward through is bound here, and the subsystems' steps of a full
// start and of a reset run in the order of this file's two tables.
#pragma once

// Binds every seam table to its owner; the start-up check then refuses any
// entry left at its placeholder.
void BindEngineSeams();
// The subsystems' settings of a full start (after the engine's own).
void RunFullStartSteps();
// The subsystems' part of ResetEngine, sound first: it is stopped while the
// device names still tell what plays.
void RunResetSteps();
