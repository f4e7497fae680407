#pragma once
// The application shell's console commands: "map" and "exit".
void app_register_commands();
