// Races inside system libraries that the thread checker of the ThreadSanitizer
// build is told to ignore, since they are the library's own and nothing of
// ours takes part:
// - libgomp (the OpenMP runtime the MIDI synthesiser starts its threads with)
//   hands memory between its pool threads through its own futex-based
//   barriers, which the checker cannot see in an uninstrumented library, so
//   a free in one pool thread looks unordered after the malloc in another.
// Compiled into every program that links a platform backend, like the leak
// checker's list.
extern "C" const char* __tsan_default_suppressions() { return "race:libgomp.so\n"; }
