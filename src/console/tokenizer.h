#pragma once
// The tokenizer shared by config.cfg, the console command line and the save
// files. Tokens are words separated by white space (every byte of 32 or less
// and every byte above 127), the single characters { } : ' ( ), and
// double-quoted texts; "//" comments run to the end of the line.
//
// A position is a pointer into a zero-terminated text, or nullptr once the
// end has been reached. Tokens longer than the buffer are cut; the position
// still moves past the whole token.
#include <cstddef>

// Token buffers that may hold a path: any path the system can open (at most
// PATH_MAX, 4096 bytes) fits whole, terminator included.
constexpr size_t path_token_size = 4097;

// Writes the next token into token (size bytes, size >= 1) and returns the
// position after it, or nullptr (with an empty token) at the end of the text.
// With `cut` given, it tells whether the token was longer than the buffer.
const char* next_token(const char* pos, char* token, size_t size, bool* cut = nullptr);

template <size_t N>
const char* next_token(const char* pos, char (&token)[N]) {
    return next_token(pos, token, N);
}

// Read the next token at *pos and advance *pos: atoi / atof of it, 0 when
// empty. Integers beyond int's range read as INT_MAX or INT_MIN.
int token_int(const char** pos);
float token_float(const char** pos);
