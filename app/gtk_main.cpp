// ombrel: the engine in a GTK window. `ombrel [GAME_DIR]` plays the game in
// that folder, or in the folder the program was started from.
#include <cstdio>
#include <string>

#include "app/program_entry.h"
#include "core/main_window.h"
#include "platform/gtk/gtk_native_window.h"
#include "platform/startup.h"
#include "platform/window.h"

namespace {

constexpr const char* kUsage = "usage: ombrel [GAME_DIR]\n";
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  // GTK's own options (--display and the like) are taken out first.
  gtk_parse_args(&argc, &argv);
  if (argc > 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::string game = argc == 2 ? std::string(argv[1]) : platform::FolderOfStartPath(argv[0]);
  platform::gtk::EnsureGtk();  // ends the program when there is no display
  platform::SetGameFolder(game);
  return WinMain(nullptr, "", platform::SW_SHOWNORMAL);
}
