// Large draws cut their rows into bands that a few worker threads share with
// the calling thread. Every band writes rows of its own, so the picture does
// not depend on which thread ran which band.
#pragma once

// Runs work(context, band) once for every band in 0 .. bands - 1 and returns
// when all have finished. Bands run in any order and at the same time.
void RunRowBands(int bands, void (*work)(void* context, int band), void* context);

// Threads a draw may use, the calling one included (1: no workers).
int RowBandThreads();
// Tests and benchmarks hold the count down to compare the forms; 0 restores
// the machine's own count.
void LimitRowBandThreads(int threads);
