#pragma once
// Console variables: the engine's named settings.
//
// Each cvar record lives in static storage owned by the code that registers
// it; the store only indexes the records by name in a red-black tree of its
// own nodes. Every setter keeps text and value in agreement. The store is
// filled once at start-up (cvar_register_defaults), read and set while the
// engine runs, and emptied once at shutdown (cvar_clear). Per-frame readers
// look a record up once and keep the pointer.
#include <cstdint>
#include <vector>

// A record's text is its own 64 bytes (at most 63 characters); a cvar that
// holds a path keeps its text in a longer buffer of its owner instead, so
// that a path is never cut (cvar_register_path). Records are registered in
// place and never copied: text points into the record or that buffer.
struct cvar {
    char name[32];       // zero-padded; always zero-terminated
    char* text;          // always zero-terminated once registered
    uint32_t text_size;  // bytes at text, the terminator included
    float value;
    char own_text[64];
};

struct cvar_node {
    cvar_node* parent;
    cvar_node* left;
    cvar_node* right;
    int32_t color;  // cvar_red or cvar_black
    cvar* data;
};

constexpr int32_t cvar_red = 0;
constexpr int32_t cvar_black = 1;

struct cvar_store_t {
    cvar_node* root;
    cvar_node* current;  // the node being rebalanced; rotations act on it
    int32_t count;
    bool (*less)(const cvar* a, const cvar* b);
    bool (*equal)(const cvar* a, const cvar* b);
    void (*release)(cvar* record);
};

extern cvar_store_t cvar_store;

// Fills the record (name cut to 31 characters, text to 63, value = atof of
// the default) and indexes it. Returns the new node, or nullptr when the name
// is missing or already indexed (the record stays filled but unindexed).
cvar_node* cvar_register(cvar* record, const char* name, const char* default_text);
// The same for a cvar whose text is a path: the text lives in buffer (size
// bytes, at least 64) and is cut only to size - 1 characters.
cvar_node* cvar_register_path(cvar* record, char* buffer, uint32_t size, const char* name,
                              const char* default_text);

// nullptr when there is no such cvar; names of 32 or more characters never match.
cvar* cvar_find(const char* name);
float cvar_get_value(const char* name);        // 0.0 when missing
const char* cvar_get_string(const char* name); // nullptr when missing

// A cvar read on every frame: its record is looked up once and kept, and
// looked up again after cvar_clear has emptied it.
struct cvar_cached {
    const char* name;
    cvar* record = nullptr;
    float value(float missing = 0.0f);  // missing while there is no such cvar
};

// Every indexed name, in name order.
std::vector<const char*> cvar_names();

// 0 on success, -1 when there is no such cvar (or no text), or, with a
// warning, for a path longer than its cvar holds (it is never cut).
int cvar_set_value(const char* name, float x);           // text = "%f" of x
int cvar_set_string(const char* name, const char* text); // value = atof(text)

// Frees every node, clearing each record's name and text.
void cvar_clear();

// Registers the engine's built-in cvars with their defaults: the fourteen
// classic ones, then those that turn on later behaviour (0 keeps the classic
// one); game_level is a path cvar that takes any path the system can open.
void cvar_register_defaults();
