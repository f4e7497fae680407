#include "console/cvar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/log.h"
#include "console/tokenizer.h"

namespace {

bool name_less(const cvar* a, const cvar* b) { return strncmp(a->name, b->name, sizeof(a->name)) < 0; }
bool name_equal(const cvar* a, const cvar* b) { return strncmp(a->name, b->name, sizeof(a->name)) == 0; }
void clear_record(cvar* record) {
    record->name[0] = 0;
    record->text[0] = 0;
}

bool is_red(const cvar_node* node) { return node && node->color == cvar_red; }

// The text may be the record's own (callers pass cvar_get_string results
// back): the value is read first and the copy may overlap.
void set_text(cvar* record, const char* text) {
    record->value = static_cast<float>(atof(text));
    size_t length = strnlen(text, record->text_size - 1);
    memmove(record->text, text, length);
    record->text[length] = 0;
}

// Points whatever linked to `from` (its parent or the root) at `to`.
void replace_child(cvar_node* from, cvar_node* to) {
    cvar_node* parent = from->parent;
    to->parent = parent;
    if (!parent)
        cvar_store.root = to;
    else if (parent->left == from)
        parent->left = to;
    else
        parent->right = to;
}

void rotate_left() {
    cvar_node* node = cvar_store.current;
    cvar_node* child = node->right;
    node->right = child->left;
    if (child->left) child->left->parent = node;
    replace_child(node, child);
    child->left = node;
    node->parent = child;
}

void rotate_right() {
    cvar_node* node = cvar_store.current;
    cvar_node* child = node->left;
    node->left = child->right;
    if (child->right) child->right->parent = node;
    replace_child(node, child);
    child->right = node;
    node->parent = child;
}

void insert_fixup(cvar_node* node) {
    while (node != cvar_store.root && is_red(node->parent)) {
        cvar_node* parent = node->parent;
        cvar_node* grandparent = parent->parent;  // exists: a red parent is never the root
        bool parent_is_left = parent == grandparent->left;
        cvar_node* uncle = parent_is_left ? grandparent->right : grandparent->left;
        if (is_red(uncle)) {
            parent->color = cvar_black;
            uncle->color = cvar_black;
            grandparent->color = cvar_red;
            node = grandparent;
            continue;
        }
        if (parent_is_left && node == parent->right) {
            cvar_store.current = parent;
            rotate_left();
            node = parent;
        } else if (!parent_is_left && node == parent->left) {
            cvar_store.current = parent;
            rotate_right();
            node = parent;
        }
        node->parent->color = cvar_black;
        grandparent->color = cvar_red;
        cvar_store.current = grandparent;
        if (parent_is_left)
            rotate_right();
        else
            rotate_left();
    }
    cvar_store.root->color = cvar_black;
}

cvar_node* search(const cvar* key) {
    cvar_node* node = cvar_store.root;
    while (node) {
        if (cvar_store.equal(key, node->data)) return node;
        node = cvar_store.less(key, node->data) ? node->left : node->right;
    }
    return nullptr;
}

void free_subtree(cvar_node* node) {
    if (!node) return;
    free_subtree(node->left);
    free_subtree(node->right);
    cvar_store.release(node->data);
    delete node;
    cvar_store.count--;
}

}  // namespace

cvar_store_t cvar_store = {nullptr, nullptr, 0, name_less, name_equal, clear_record};

cvar_node* cvar_register(cvar* record, const char* name, const char* default_text) {
    if (!record) return nullptr;
    return cvar_register_path(record, record->own_text, sizeof(record->own_text), name, default_text);
}

cvar_node* cvar_register_path(cvar* record, char* buffer, uint32_t size, const char* name,
                              const char* default_text) {
    if (!record || !name) return nullptr;
    if (!buffer || size < sizeof(record->own_text)) {
        buffer = record->own_text;
        size = sizeof(record->own_text);
    }
    record->text = buffer;
    record->text_size = size;
    // strncpy zero-pads; the last byte stays zero so the name is always a string.
    memset(record->name, 0, sizeof(record->name));
    strncpy(record->name, name, sizeof(record->name) - 1);
    if (default_text) {
        set_text(record, default_text);
    } else {
        record->text[0] = 0;
        record->value = 0.0f;
    }

    cvar_node* parent = nullptr;
    cvar_node* node = cvar_store.root;
    while (node) {
        if (cvar_store.equal(record, node->data)) return nullptr;
        parent = node;
        node = cvar_store.less(record, node->data) ? node->left : node->right;
    }

    node = new (std::nothrow) cvar_node;
    if (!node) {
        fputs("insufficient memory (insertNode)\n", stdout);
        fflush(stdout);
        exit(1);
    }
    node->data = record;
    node->parent = parent;
    node->left = nullptr;
    node->right = nullptr;
    node->color = cvar_red;
    if (!parent)
        cvar_store.root = node;
    else if (cvar_store.less(record, parent->data))
        parent->left = node;
    else
        parent->right = node;

    cvar_store.current = node;
    insert_fixup(node);
    cvar_store.count++;
    return node;
}

cvar* cvar_find(const char* name) {
    if (!name) return nullptr;
    cvar key = {};
    if (strnlen(name, sizeof(key.name)) >= sizeof(key.name)) return nullptr;
    strncpy(key.name, name, sizeof(key.name) - 1);
    cvar_node* node = search(&key);
    return node ? node->data : nullptr;
}

float cvar_get_value(const char* name) {
    cvar* record = cvar_find(name);
    return record ? record->value : 0.0f;
}

const char* cvar_get_string(const char* name) {
    cvar* record = cvar_find(name);
    return record ? record->text : nullptr;
}

int cvar_set_value(const char* name, float x) {
    cvar* record = cvar_find(name);
    if (!record) return -1;
    snprintf(record->text, record->text_size, "%f", x);
    record->value = x;
    return 0;
}

int cvar_set_string(const char* name, const char* text) {
    cvar* record = cvar_find(name);
    if (!record || !text) return -1;
    // A path cut short would name another file.
    if (record->text != record->own_text && strlen(text) >= record->text_size) {
        warning("Cvar \"%s\" holds paths of at most %u characters; it stays \"%s\"", record->name,
                record->text_size - 1, record->text);
        return -1;
    }
    set_text(record, text);
    return 0;
}

namespace {
void collect_names(const cvar_node* node, std::vector<const char*>& names) {
    if (!node) return;
    collect_names(node->left, names);
    names.push_back(node->data->name);
    collect_names(node->right, names);
}
}  // namespace

std::vector<const char*> cvar_names() {
    std::vector<const char*> names;
    collect_names(cvar_store.root, names);
    return names;
}

float cvar_cached::value(float missing) {
    if (!record || !record->name[0]) record = cvar_find(name);
    return record ? record->value : missing;
}

void cvar_clear() {
    free_subtree(cvar_store.root);
    cvar_store.root = nullptr;
    cvar_store.current = nullptr;
}

namespace {
struct default_cvar {
    const char* name;
    const char* text;
};

const default_cvar default_cvars[] = {
    {"game_level", "data/tr1/data/LEVEL1.PHD"},
    {"engine_version", "1"},
    {"mouse_sensetivity", "25"},
    {"mlook", "1"},
    {"show_fps", "0"},
    {"free_look", "0.0"},
    {"free_look_speed", "3000.0"},
    {"cam_distance", "700.0"},
    {"noclip", "0.0"},
    {"gravity", "9.81"},
    {"fly_rotate_speed_mult", "0.6"},
    {"fly_move_speed_mult", "0.01"},
    {"skeletal_test", "0"},
    {"portal_eps", "0.05"},
    {"r_debug", "1"},
    {"r_fps_band", "0"},
    {"con_complete", "0"},      // Tab completes command and cvar names
    {"con_escape_clear", "0"},  // Escape also empties the input line
    {"con_help_all", "0"},      // help also lists the commands added since the classic lines
    {"r_print_state", "0"},     // each r_ toggle prints the view's new state
    {"con_echo", "0"},          // every console line also to standard output
    {"con_scrollback", "0"},    // Page Up and Page Down scroll through the console's last lines
    {"max_balls", "0"},         // most balls kept at once (0: every one)
    {"ball_sleep", "0"},        // balls come to rest and sleep
    {"ball_sleep_near_player", "0"},  // balls touching the player's capsule sleep too
    {"ball_sleep_alone", "0"},        // a ball still for two seconds sleeps on its own
    {"char_state_ids", "0"},    // the player's state changes found by the state they lead to
    {"player_ground", "0"},     // the ground test sets movetype: falls, landings, walks stop at drops
    {"step_height", "0"},       // highest step the player climbs while moving on a floor
    {"cam_follow", "0"},        // the camera swings behind the moving player
    {"cam_min_distance", "0"},  // the camera keeps this far from the pivot, rising above it in tight spots
    {"player_swim", "0"},       // a player in a water room swims instead of walking on the bottom
    {"key_taps", "0"},          // a key pressed and released between two frames counts as held for one
    {"r_vertex_light", "0"},     // the world in the level's own light
    {"r_page_order", "0"},       // a mesh's unblended faces drawn page by page
    {"r_buffers", "0"},          // the world's meshes drawn from GL buffer objects
    {"r_ball_lod", "0"},         // balls drawn only when seen, coarser when small on screen
    {"cam_start_in_room", "0"},  // a level without a player opens inside its first room
    {"triggers", "0"},          // the level's triggers open doors, work switches and flip rooms
    {"tex_corner_fraction", "0"},  // later generations' texture corners in 256ths of a pixel
    {"r_dark_room_ambient", "0"},  // a room without ambient and lamps lights its items by its vertex colours
    {"max_fps", "0"},           // the frame loop waits for the next frame's time (0: frames back to back)
    {"char_anim_commands", "0"},  // an animation's commands act as it ends: climbs end on top, jumps fly
    {"char_jump_arcs", "0"},    // jumps fly their own arcs, falls fall under the original's gravity
    {"char_climb", "0"},        // Ctrl+W climbs a block of two or three clicks
    {"char_hang", "0"},         // Ctrl grabs an edge in reach: hang, shimmy, pull up, let go
    {"char_slide", "0"},        // steep slopes slide the player down
    {"cam_level_pitch", "0"},   // the follow camera's pitch eases back to level while the player moves
    {"cam_tight", "0"},         // in a tight spot the camera comes closer instead of rising
    {"cam_behind_on_tp", "0"},  // after tp or a load the camera starts behind the player
    {"water_surfaces", "0"},    // a water surface is no floor and no ceiling, whatever faces lie on it
    {"cam_cuts", "0"},          // a trigger's camera and look-at actions cut the view to a fixed camera
    {"items_pickup", "0"},      // Ctrl takes pickups into the inventory and uses keys and puzzle items at holes
    {"inventory", "0"},         // the inventory key opens the carried items over the paused game
    {"items_blocks", "0"},      // pushable blocks are pushed and pulled a cell at a time
    {"items_collapse", "0"},    // collapsing floors shake, fall and land under the player
    {"items_bridges", "0"},     // bridges are floors with bodies
    {"game_level_list", "0"},   // the end of a level shows its figures and loads the next of the level list
    {"save_items", "0"},        // saves keep the inventory, the items' states, secrets and flips
    {"snd_enable", "0"},        // the level's sounds and music are heard
    {"snd_volume", "1"},        // 0..1: how loud everything heard is
    {"player_health", "0"},     // hit points and air: falls, drowning and traps hurt, and the player dies
    {"fall_hurt_speed", "140"},   // a landing faster than this (units a frame at 30 a second) hurts
    {"fall_death_speed", "154"},  // and one at this speed kills
    {"fall_gravity", "6"},        // the original's fall: its speed grows this much a frame (units a frame at 30 a second)
    {"fall_speed_fast", "128"},   // up to this speed
    {"fall_gravity_fast", "1"},   // and this much a frame after it
    {"creatures", "0"},         // wolves, bears and bats wake from their triggers, hunt the player and bite
    {"creature_sense_range", "16384"},  // a woken creature hunts the player once it comes this near
    {"creature_path_budget", "1024"},  // boxes the creatures' path searches expand in a frame, all together
    {"wolf_hit_points", "6"},
    {"bear_hit_points", "20"},
    {"bat_hit_points", "1"},
    {"wolf_bite", "100"},       // the player's hit points a creature's attack costs
    {"bear_bite", "200"},
    {"bat_bite", "2"},
    {"weapons", "0"},           // the player's pistols (and the weapons it carries): keys 1-4 draw, Ctrl fires
    {"weapon_range", "8192"},   // the weapons aim at creatures this near
    {"pistol_damage", "1"},     // a shot's hit points off the creature
    {"shotgun_damage", "3"},
    {"magnum_damage", "2"},
    {"uzi_damage", "1"},
    {"traps", "0"},             // dart emitters shoot, swinging blades swing and kill floors kill
};

cvar default_records[sizeof(default_cvars) / sizeof(default_cvars[0])];
char game_level_text[path_token_size];
}  // namespace

void cvar_register_defaults() {
    for (size_t i = 0; i < sizeof(default_cvars) / sizeof(default_cvars[0]); i++) {
        if (strcmp(default_cvars[i].name, "game_level") == 0)
            cvar_register_path(&default_records[i], game_level_text, sizeof(game_level_text), default_cvars[i].name,
                               default_cvars[i].text);
        else
            cvar_register(&default_records[i], default_cvars[i].name, default_cvars[i].text);
    }
}
