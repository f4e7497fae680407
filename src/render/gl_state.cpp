/*
 * Reads GL state in constructors and sets it back in destructors, so the scope of a record is how
 * long a drawing step's changes last.
 */
#include "render/gl_state.h"

kept_caps::kept_caps(std::initializer_list<GLenum> caps) {
    for (GLenum cap : caps) {
        // Capabilities past the sixth are not recorded, so they are not put back.
        if (count_ == 6) break;
        caps_[count_] = cap;
        on_[count_] = glIsEnabled(cap);
        ++count_;
    }
}

kept_caps::~kept_caps() {
    for (int i = count_; i-- > 0;) {
        if (on_[i])
            glEnable(caps_[i]);
        else
            glDisable(caps_[i]);
    }
}

kept_alpha::kept_alpha() {
    on_ = glIsEnabled(GL_ALPHA_TEST);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func_);
    glGetFloatv(GL_ALPHA_TEST_REF, &ref_);
}

kept_alpha::~kept_alpha() {
    glAlphaFunc(static_cast<GLenum>(func_), ref_);
    if (on_)
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
}
