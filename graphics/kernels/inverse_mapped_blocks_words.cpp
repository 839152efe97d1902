// The turned draws' block form for AVX-512 without the byte permutes: the
// block form's own source, its samples picked by word permutes.
#define OMBREL_QUAD_WORDS 1
#include "graphics/kernels/inverse_mapped_blocks_avx512.cpp"
