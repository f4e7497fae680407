// Linked into every program of the sanitizer build. A library unloaded
// before the leak check at exit (the GL driver goes with the X display)
// leaves its allocations with addresses no module owns, which neither the
// report nor a suppression can name. Keeping every library loaded keeps
// them attributable.
extern "C" int dlclose(void*) { return 0; }
