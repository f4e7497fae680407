#pragma once
// The floor data of a level: a list of 16-bit words that cells point into.
// A cell's data is a chain of entries; the low five bits of an entry word
// name its function and bit 15 marks the cell's last entry. The world only
// reads it to find cells that end the level.
#include <cstdint>

// Walks the entries that start at word index start and returns 1 when one of
// them is a trigger with an end-level action, else 0. An index of 0 means the
// cell has no floor data. Every read stays inside the size words given.
int16_t floor_data_scan(const uint16_t* words, uint32_t size, uint32_t start);
