// The program: everything happens inside engine_main, which ends the process
// through engine_exit. The command line is ignored.
#include "app/engine.h"

int main(int, char**) {
    return engine_main();
}
