#include "app/app_commands.h"

#include <string>

#include "app/engine.h"
#include "app/key_bindings.h"
#include "app/level_load.h"
#include "console/commands.h"

namespace {

// Replaces the world only with a whole new one: a file that is no level or
// fails to load leaves the game in progress as it was.
void command_map(command_args& args) {
    std::string path = args.next();
    if (!path.empty()) load_level_keeping(path.c_str());
}

void command_exit(command_args&) { engine_exit(0); }

}  // namespace

void app_register_commands() {
    command_register("map", command_map, "map - load level \"file_name\"", 20);
    command_register("exit", command_exit, "exit - close program", 40);
    key_bindings_register_command();
}
