// The one list of the subsystems' command bindings: a subsystem that lands
// adds the name of its list here (see interpreter/command_table.h).
#include "interpreter/command_table.h"

// Each of these lists has external linkage and is defined in its own subsystem's translation unit,
// so a name declared here that no unit defines fails at link time rather than at run time.
extern const CommandBindings errorCommands;  // interpreter/error_commands.cpp
extern const CommandBindings shellCommands;  // shell/shell_commands.cpp
extern const CommandBindings archiveCommands;  // archive/archive_commands.cpp
extern const CommandBindings pluginCommands;  // shell/plugin_commands.cpp
extern const CommandBindings fileCommands;  // interpreter/file_commands.cpp
extern const CommandBindings controlFlowCommands;  // interpreter/control_flow_commands.cpp
extern const CommandBindings loopCommands;  // interpreter/loop_commands.cpp
extern const CommandBindings conditionCommands;  // interpreter/condition_commands.cpp
extern const CommandBindings subroutineCommands;  // interpreter/subroutine_commands.cpp
extern const CommandBindings trapCommands;  // interpreter/trap_commands.cpp
extern const CommandBindings variableCommands;  // interpreter/variable_commands.cpp
extern const CommandBindings mathCommands;  // interpreter/math_commands.cpp
extern const CommandBindings stringCommands;  // interpreter/string_commands.cpp
extern const CommandBindings spriteCommands;  // graphics/sprite_commands.cpp
extern const CommandBindings sceneCommands;  // graphics/scene_commands.cpp
extern const CommandBindings effectCommands;  // graphics/effect_commands.cpp
extern const CommandBindings screenEffectCommands;  // graphics/screen_effect_commands.cpp
extern const CommandBindings overlayCommands;  // graphics/overlay_commands.cpp
extern const CommandBindings layerCommands;  // graphics/layer_plugins.cpp
extern const CommandBindings drawingCommands;  // graphics/drawing_commands.cpp
extern const CommandBindings imageToolCommands;  // graphics/image_tools.cpp
extern const CommandBindings screenshotCommands;  // graphics/screenshot_commands.cpp
extern const CommandBindings soundChannelCommands;  // media/sound_commands.cpp
extern const CommandBindings textWindowCommands;  // textwindow/text_window_commands.cpp
extern const CommandBindings textEngineCommands;  // textwindow/text_engine_commands.cpp
extern const CommandBindings saveCommands;  // persist/save_commands.cpp
extern const CommandBindings waitCommands;  // textwindow/wait_commands.cpp
extern const CommandBindings buttonCommands;  // textwindow/button_commands.cpp
extern const CommandBindings musicCommands;  // media/music_commands.cpp
extern const CommandBindings menuCommands;  // shell/menu_commands.cpp
extern const CommandBindings inputCommands;  // shell/input_commands.cpp
extern const CommandBindings movieCommands;  // media/movie_commands.cpp
extern const CommandBindings lookbackCommands;  // textwindow/lookback_commands.cpp
extern const CommandBindings textSpriteCommands;  // textwindow/text_sprite_commands.cpp
extern const CommandBindings stringSpriteCommands;  // textwindow/string_sprites.cpp
extern const CommandBindings choiceCommands;  // textwindow/choice_commands.cpp
extern const CommandBindings menuLookCommands;  // textwindow/menu_look_commands.cpp
extern const CommandBindings inputFieldCommands;  // textwindow/input_field_commands.cpp
extern const CommandBindings mouseCursorCommands;  // textwindow/mouse_cursor_commands.cpp
extern const CommandBindings systemMenuCommands;  // textwindow/system_menu_commands.cpp

namespace {

// The array holds pointers to the lists rather than copies, so each subsystem's list stays the
// only definition of its bindings. The array's size comes from its initializer, so adding or
// removing an entry needs no count changed anywhere. The entries' order is the order
// ApplyCommandBindings walks. If two lists bind the same name, which handler wins depends on
// BindCommandHandler.
const CommandBindings* const kSubsystemCommands[] = {
    &errorCommands,
    &shellCommands,
    &archiveCommands,
    &pluginCommands,
    &fileCommands,
    &controlFlowCommands,
    &loopCommands,
    &conditionCommands,
    &subroutineCommands,
    &trapCommands,
    &variableCommands,
    &mathCommands,
    &stringCommands,
    &spriteCommands,
    &sceneCommands,
    &effectCommands,
    &screenEffectCommands,
    &overlayCommands,
    &layerCommands,
    &drawingCommands,
    &imageToolCommands,
    &screenshotCommands,
    &soundChannelCommands,
    &textWindowCommands,
    &textEngineCommands,
    &saveCommands,
    &waitCommands,
    &buttonCommands,
    &musicCommands,
    &menuCommands,
    &inputCommands,
    &movieCommands,
    &lookbackCommands,
    &textSpriteCommands,
    &stringSpriteCommands,
    &choiceCommands,
    &menuLookCommands,
    &inputFieldCommands,
    &mouseCursorCommands,
    &systemMenuCommands,
};

}  // namespace

// Binds the lists one at a time in array order, and each list's bindings in its own iteration
// order. A list with no entries binds nothing. Calling this twice calls BindCommandHandler twice
// for every name.
void ApplyCommandBindings() {
  for (const CommandBindings* list : kSubsystemCommands) {
    // Range-for over the dereferenced list needs CommandBindings to provide begin and end that
    // yield CommandBinding. Each binding's name and handler go to BindCommandHandler unchanged.
    for (const CommandBinding& binding : *list) BindCommandHandler(binding.name, binding.handler);
  }
}
