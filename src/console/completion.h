#pragma once
// Tab completion of the console's input line. The word that ends at the
// cursor is matched against every registered command and cvar name: a
// unique match completes it, several complete it to their common part and
// are listed, none leaves the line as it is. Text after the cursor stays.
#include <string>
#include <vector>

struct completion {
    std::string line;
    int cursor = 0;
    std::vector<std::string> matches;  // sorted, each name once
};

completion complete_word(const char* line, int cursor);

// Prints the matches of a completion that has several, as many to a console
// line as fit.
void print_matches(const std::vector<std::string>& matches);
