#pragma once
// The player's death, with player_health 1 (game/health.h). At 0 hit
// points the player takes no more input: its control record is empty from
// then on, so it stops where it was or falls on. It plays a death
// animation: the state change to the death state (8) that its current
// animation has, as the level's model places it; the first generation's
// player dies standing (11, 103) in 138, running (0, 8, 10, 14, 16, 18) in
// 133, in a fast fall (23) in 25 and landing (31, 82) in 145; its jumps in
// the air have no such change, so the player dies on landing. Under water
// it plays the underwater death (124, state 44). A player still out of a
// death animation a moment later on a floor falls dead where it stands
// (138). Played through, the death animation holds its last key frame. A
// while after dying the death screen offers to load the last save
// or to restart the level (the application shell's keys); nothing saves
// while the player is dead.
struct control_record;
struct entity;
struct world;

// The death states and the first generation's death animations that no
// state change leads to.
constexpr unsigned death_state = 8;
constexpr unsigned underwater_death_state = 44;
constexpr int standing_death_animation = 138;
constexpr int underwater_death_animation = 124;
// Seconds from dying to the death screen.
constexpr float death_screen_delay = 2.0f;

bool player_is_dead(const entity& player);
// Hit points 0 and the time of death starts.
void player_die(entity& player);

// Before the character's step of a dead player: an empty record (c keeps
// only `moved`, which lets a landing play) and its way into a death
// animation. Nothing for a living player.
void death_step(entity& player, control_record& c);

// The world's player is dead and the death screen is up.
bool death_screen_shown(const world& w);
