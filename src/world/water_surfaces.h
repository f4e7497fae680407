#pragma once
// Water surfaces, with the cvar water_surfaces 1: a surface is a
// horizontal portal between a dry room and a water room, and it is no floor
// and no ceiling. Faces of either room that lie on such a portal (the
// surface's ripples, drawn solid in some levels) take no part in the
// collision shapes, so bodies pass through the surface both ways; they are
// still drawn. world_build calls it once the rooms and their portals are
// built, before the physics world takes the rooms' faces.
struct world;

void world_open_water_surfaces(world& w);
