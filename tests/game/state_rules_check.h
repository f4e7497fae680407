#pragma once
// Whether the character state machine's rules fit a player model: for every
// animation the rules list and every control record, the state change a
// change or take asks for by its state is the one the first generation
// keeps at the rule's position, and a position past the list names a state
// the animation does not reach. Where this holds both settings of
// char_state_ids make the same choice.
#include <gtest/gtest.h>

#include "game/character_state_machine.h"
#include "game/control.h"
#include "world/model.h"

// Every record the rules tell apart: forward and side, and the five flags.
inline std::vector<control_record> every_control_record() {
    std::vector<control_record> out;
    for (int f = -1; f <= 1; ++f)
        for (int s = -1; s <= 1; ++s)
            for (int bits = 0; bits < 32; ++bits) {
                control_record c;
                c.forward = static_cast<int8_t>(f);
                c.side = static_cast<int8_t>(s);
                c.moved = bits & 1;
                c.roll = (bits >> 1) & 1;
                c.jump = (bits >> 2) & 1;
                c.walk = (bits >> 3) & 1;
                c.action = (bits >> 4) & 1;
                out.push_back(c);
            }
    return out;
}

inline void expect_rules_fit_the_model(const animated_model& model) {
    const std::vector<control_record> records = every_control_record();
    int checked = 0;
    for (size_t a = 0; a < model.animations.size(); ++a) {
        const std::vector<state_change>& list = model.animations[a].state_changes;
        for (uint16_t movetype : {1, 4})
            for (const control_record& c : records) {
                const state_decision d = character_decide(static_cast<int>(a), movetype, c);
                if (d.outcome != state_outcome::change && d.outcome != state_outcome::take) continue;
                int found = -1;
                for (size_t n = 0; n < list.size() && found < 0; ++n)
                    if (d.state != player_state::none && list[n].state_id == d.state) found = static_cast<int>(n);
                const int want = static_cast<size_t>(d.value) < list.size() ? d.value : -1;
                if (found != want) {
                    ADD_FAILURE() << "animation " << a << " asks for state " << d.state << " at position " << d.value
                                  << ", found at " << found;
                    return;
                }
                ++checked;
            }
    }
    EXPECT_GT(checked, 0);
}
