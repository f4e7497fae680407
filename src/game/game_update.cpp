#include "game/game_update.h"

#include "game/control.h"
#include "console/console.h"
#include "game/entity.h"
#include "world/world.h"

void game_update(float dt) {
    if (console_is_shown()) return;
    look_and_fly(dt);
    game_advance_entities(engine_world, dt);
}

void game_advance_entities(world& w, float dt) {
    for (entity* e = w.entities; e; e = e->next)
        if (entity_advance(*e, -1, dt) != 0) entity_update_bones(w, *e);
}
