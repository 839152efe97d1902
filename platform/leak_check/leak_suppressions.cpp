// Leaks of the system libraries that the leak checker of sanitised builds is
// told to ignore, since nothing of ours holds or could free the memory:
// - fontconfig loses a few bytes while it parses its configuration files, once
//   a process;
// - libvorbisfile 1.3.7 loses the serial-number list it gathered when it
//   refuses the headers of a damaged stream (8 bytes a list).
// This file is compiled into every program that links a platform backend, so
// the one definition is always there (an object in a static library would be
// linked only when something named it).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libvorbisfile.so\n";
}
