// A rectangle whose right and bottom edges belong to it, as the drawing
// routines' clips and the redraw rectangle use them.
#pragma once

struct InclusiveRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
