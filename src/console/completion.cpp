/*
 * Completion looks only at the word left of the cursor, gathers the names that begin with it and
 * swaps in the beginning they share. complete_word works on its own copy of the line and returns
 * it, so the caller must write the result back. Listing the matches is a separate step that packs
 * them into console lines.
 */
#include "console/completion.h"

#include <algorithm>
#include <cstring>

#include "console/commands.h"
#include "console/console.h"
#include "console/cvar.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> names_starting_with(const std::string& prefix) {
    std::vector<std::string> names;
    for (const char* name : command_names())
        if (strncmp(name, prefix.c_str(), prefix.size()) == 0) names.emplace_back(name);
    for (const char* name : cvar_names())
        if (strncmp(name, prefix.c_str(), prefix.size()) == 0) names.emplace_back(name);
    std::sort(names.begin(), names.end());
    // unique drops only equal neighbours, so the sort must come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Needs at least one name; complete_word returns earlier when there is none. The length can only
// shrink: cam_distance and cam_follow give 4, for "cam_".
size_t common_length(const std::vector<std::string>& names) {
    size_t length = names.front().size();
    for (const std::string& name : names) {
        size_t same = 0;
        while (same < length && same < name.size() && name[same] == names.front()[same]) same++;
        length = same;
    }
    return length;
}

}  // namespace

completion complete_word(const char* line, int cursor) {
    completion result;
    result.line = line ? line : "";
    result.cursor = std::clamp(cursor, 0, static_cast<int>(result.line.size()));
    int start = result.cursor;
    while (start > 0 && !is_blank(result.line[start - 1])) start--;
    // With a blank before the cursor the word is empty and matches every name.
    const std::string word = result.line.substr(start, result.cursor - start);
    result.matches = names_starting_with(word);
    if (result.matches.empty()) return result;
    const std::string completed = result.matches.front().substr(0, common_length(result.matches));
    result.line.replace(start, word.size(), completed);
    result.cursor = start + static_cast<int>(completed.size());
    return result;
}

void print_matches(const std::vector<std::string>& matches) {
    // One byte of line_size belongs to the terminator. The minimum of 1 keeps the cast from
    // turning a negative number into a huge width.
    const size_t width = static_cast<size_t>(std::max(console_state.line_size - 1, 1));
    std::string text;
    for (const std::string& name : matches) {
        if (!text.empty() && text.size() + 1 + name.size() > width) {
            console_print(text.c_str());
            text.clear();
        }
        if (!text.empty()) text += ' ';
        text += name;
    }
    if (!text.empty()) console_print(text.c_str());
}
