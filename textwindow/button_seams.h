// Binds the button set into the other rooms' seams at start: `spstr` and the
// `blt` image, and the engine reset's button steps.
#pragma once

void BindButtonSeams();
