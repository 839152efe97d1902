// The shared input and output files of archive decoding, set by the caller
// that opened them and read by the LZSS and SPB decoders, and the LZSS
// decoder's state.
#include "archive/archive_files.h"

ArchiveReadState archiveRead;
