#pragma once
// The console command line: the first word names a command or a cvar.
// A cvar name alone shows the cvar, followed by a value it sets and shows it;
// any other word is answered with "Command ... not found". Replies go to the
// console, each cut to one line.

// Runs one submitted line (console_key calls it on Return).
void console_command(const char* line);
