// Subroutines on the shared call stack, user commands and their arguments,
// and the two text hooks declared in the define block.
#pragma once

// Ends the run with gosub's stack-overflow message when the call stack has
// no room for one more return offset (gosub, selgosub).
void CheckGosubRoom();
