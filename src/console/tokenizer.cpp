#include "console/tokenizer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes above 127 count as white space, as they do taken as signed bytes.
bool is_space(char c) { return static_cast<signed char>(c) <= 32; }

bool is_delimiter(char c) { return c && strchr("{}:'()", c) != nullptr; }

}  // namespace

const char* next_token(const char* pos, char* token, size_t size, bool* cut) {
    token[0] = 0;
    if (cut) *cut = false;
    if (!pos) return nullptr;

    for (;;) {
        while (is_space(*pos)) {
            if (*pos == 0) return nullptr;
            pos++;
        }
        if (pos[0] == '/' && pos[1] == '/') {
            while (*pos && *pos != '\n') pos++;
            continue;
        }
        break;
    }

    size_t length = 0;
    auto keep = [&](char c) {
        if (length + 1 < size)
            token[length++] = c;
        else if (cut)
            *cut = true;
    };

    if (is_delimiter(*pos)) {
        keep(*pos);
        token[length] = 0;
        return pos + 1;
    }
    if (*pos == '"') {
        pos++;
        while (*pos && *pos != '"') keep(*pos++);
        token[length] = 0;
        return *pos ? pos + 1 : pos;
    }
    while (!is_space(*pos) && !is_delimiter(*pos)) keep(*pos++);
    token[length] = 0;
    return pos;
}

int token_int(const char** pos) {
    char token[72];
    *pos = next_token(*pos, token);
    if (!token[0]) return 0;
    // atoi's reading, except that a number beyond int's range (which atoi
    // leaves undefined) stops at the nearest end of the range.
    long long value = strtoll(token, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

float token_float(const char** pos) {
    char token[72];
    *pos = next_token(*pos, token);
    return token[0] ? static_cast<float>(atof(token)) : 0.0f;
}
