// Random scripts through LoadScript, the label scan and a bounded run of the
// interpreter: every input must end normally or in a reported script error.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz/private_folder.h"
#include "tests/interpreter/interpreter_host.h"

namespace {

constexpr int64_t kPassLimit = 20000;


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace interpreter_test;
  // One game folder for the whole run; each input replaces its script. The
  // folder becomes the current directory, so give libFuzzer absolute paths.
  fuzz_support::EnterPrivateFolder();
  std::ofstream("0.txt", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  hostRecord = HostRecord{};
  ResetInterpreterState();
  InstallRecorders();
  hostRecord.passLimit = kPassLimit;
  // Only the interpreter core runs here: the other subsystems' commands
  // (files, windows, processes) have targets of their own, and a random
  // script must not write or run anything outside this folder.
  for (CommandEntry& entry : commandTable) {
    if (std::strcmp(entry.name, "errorsave") != 0) entry.handler = nullptr;
  }
  // The first byte picks the mode and whether the script goes through the
  // file loader (slow: a hundred name lookups) or straight into the buffer.
  int defineMode = size > 0 && (data[0] & 1);
  bool throughFiles = size > 0 && (data[0] & 2);
  try {
    if (throughFiles) {
      LoadScript();
    } else {
      InstallScriptText(std::string(reinterpret_cast<const char*>(data), size));
      ApplyScriptFirstLine();
    }
    labels.labelCount = 0;
    BuildLabelTable();
    script.scriptPos = 0;
    RunInterpreter(defineMode);
  } catch (const ErrorUnwind&) {
    // A reported error or the pass limit: both are a normal end here.
  }
  return 0;
}
