// Linked into the level reader targets, which leave the console out: the
// reader reaches it only through warning(), and its lines are dropped. The
// world targets link the real console instead.
void console_printf(const char*, ...) {}
