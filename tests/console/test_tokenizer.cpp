/*
 * Checks how text is split into tokens and how numbers are read from them. next_token writes a
 * token into the caller's buffer and returns the position to go on from, or null when no token is
 * left. The number readers take the address of that position and advance it themselves, so calls
 * can be chained over one text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "console/tokenizer.h"

namespace {

// Collects tokens until next_token returns null. `size` includes the terminator, so 64 leaves 63
// characters. The end is told by the null position and not by an empty token, since a quoted "" is
// a real token. The guard turns a tokenizer that never advances into a failure instead of a hang.
std::vector<std::string> tokens_of(const std::string& text, size_t size = 64) {
    std::vector<std::string> tokens;
    std::vector<char> token(size);
    const char* pos = text.c_str();
    for (int guard = 0; guard < 1000; guard++) {
        pos = next_token(pos, token.data(), token.size());
        if (!pos) {
            EXPECT_STREQ(token.data(), "") << "the end gives an empty token";
            return tokens;
        }
        tokens.push_back(token.data());
    }
    ADD_FAILURE() << "the tokenizer did not reach the end of: " << text;
    return tokens;
}

struct token_case {
    const char* text;
    std::vector<std::string> tokens;
};

TEST(next_token, SplitsTextsIntoTokens) {
    // Quotes and // have their meaning only at the start of a token: a"b" keeps its quotes, and
    // x//not stays one word. Bytes from 0x80 up separate words but are kept inside quotes. The
    // literal "ab\xC3\xA9" "cd" is in two pieces because the hex escape would otherwise take in
    // the c and d.
    const token_case cases[] = {
        {"", {}},
        {" \t\r\n ", {}},
        {"width 800", {"width", "800"}},
        {"  a\tb\r\nc  ", {"a", "b", "c"}},
        {"screen{x:1}", {"screen", "{", "x", ":", "1", "}"}},
        {"f('a')", {"f", "(", "'", "a", "'", ")"}},
        {"\"two words\" next", {"two words", "next"}},
        {"\"\" x", {"", "x"}},
        {"a\"b\"", {"a\"b\""}},
        {"\"open string to the end", {"open string to the end"}},
        {"\"a{b}//c\"", {"a{b}//c"}},
        {"// a comment\nx", {"x"}},
        {"x // comment to the end", {"x"}},
        {"x//not a comment", {"x//not", "a", "comment"}},
        {"a // one\n// two\r\nb", {"a", "b"}},
        {"/ /x", {"/", "/x"}},
        {"2.5e3 -7", {"2.5e3", "-7"}},
        {"ab\xC3\xA9" "cd", {"ab", "cd"}},
        {"\x80\xff x \xfe", {"x"}},
        {"\"caf\xC3\xA9\"", {"caf\xC3\xA9"}},
    };
    for (const token_case& c : cases) EXPECT_EQ(tokens_of(c.text), c.tokens) << "text: " << c.text;
}

TEST(next_token, NoPositionGivesNoToken) {
    char token[8] = "junk";
    EXPECT_EQ(next_token(nullptr, token), nullptr);
    // The buffer is emptied even without a position, so a caller can't take the old "junk" for a
    // token.
    EXPECT_STREQ(token, "");
}

TEST(next_token, LongTokensAreCutAndSkippedWhole) {
    std::string word(100, 'w');
    std::string quoted(100, 'q');
    EXPECT_EQ(tokens_of(word + " next"), (std::vector<std::string>{std::string(63, 'w'), "next"}));
    EXPECT_EQ(tokens_of("\"" + quoted + "\" next"), (std::vector<std::string>{std::string(63, 'q'), "next"}));
    EXPECT_EQ(tokens_of("abcdef {", 4), (std::vector<std::string>{"abc", "{"}));
    // One byte has room for the terminator alone: the token is cut to nothing but still counts as
    // a token.
    EXPECT_EQ(tokens_of("x", 1), (std::vector<std::string>{""}));

    // Whether a token was cut, for readers that refuse a cut path.
    const struct {
        std::string text;
        bool cut;
    } cases[] = {{"abc", false}, {"abcd", true}, {"\"abc\" x", false}, {"\"abcd\"", true}, {"", false}, {"{", false}};
    for (const auto& c : cases) {
        char token[4];
        // Starting from the opposite value proves that the call sets the flag itself, also to
        // false and also at the end of the text. With 4 bytes "abc" fits and "abcd" is cut; the
        // quotes don't count.
        bool cut = !c.cut;
        next_token(c.text.c_str(), token, sizeof(token), &cut);
        EXPECT_EQ(cut, c.cut) << c.text;
    }
}

TEST(next_token, ReturnsThePositionAfterTheToken) {
    const char* text = "ab {\"c d\"";
    char token[64];
    const char* pos = next_token(text, token);
    EXPECT_EQ(pos, text + 2);
    pos = next_token(pos, token);
    EXPECT_EQ(pos, text + 4);
    pos = next_token(pos, token);
    EXPECT_STREQ(token, "c d");
    // Offset 9 lies behind the closing quote, at the terminator. The position is still not null;
    // only the next call finds that nothing is left.
    EXPECT_EQ(pos, text + 9);
    EXPECT_EQ(next_token(pos, token), nullptr);
}

TEST(token_numbers, ReadAndAdvance) {
    const char* pos = "42 abc 3.5 -1.25e1 7x";
    EXPECT_EQ(token_int(&pos), 42);
    // A token that is no number gives 0 and is consumed all the same, so the next read gets 3.5.
    EXPECT_EQ(token_int(&pos), 0);
    EXPECT_FLOAT_EQ(token_float(&pos), 3.5f);
    EXPECT_FLOAT_EQ(token_float(&pos), -12.5f);
    EXPECT_EQ(token_int(&pos), 7);
    // "7x" gave 7 and was consumed with its x. The position now stands at the end of the text, and
    // the next read turns it to null.
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(token_int(&pos), 0);
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(token_float(&pos), 0.0f);
    EXPECT_EQ(pos, nullptr);
}

TEST(token_numbers, IntegersBeyondTheRangeStopAtItsEnds) {
    struct int_case {
        const char* text;
        int expected;
    };
    // Out-of-range values are clamped, not wrapped: 4294967328 is 2^32 + 32 and would become 32 if
    // only its low 32 bits were kept. The longest ones don't fit 64 bits either.
    const int_case cases[] = {
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
        {"4294967328", INT_MAX},
        {"+17", 17},
        {"-0", 0},
    };
    for (const int_case& c : cases) {
        const char* pos = c.text;
        EXPECT_EQ(token_int(&pos), c.expected) << c.text;
    }
}

TEST(token_numbers, LongNumberTokensAreCut) {
    std::string text = std::string(100, '0') + "7 5";  // the 7 lies beyond the cut
    const char* pos = text.c_str();
    EXPECT_EQ(token_int(&pos), 0);
    // The cut-off 7 was skipped with its token; were it left over, this read would give 7 instead
    // of 5.
    EXPECT_EQ(token_int(&pos), 5);
}

}  // namespace
