#pragma once
// GL state that a drawing step changes and puts back by hand. Each level of
// glPushAttrib costs Mesa a record of 2.5 MiB, made the first time a level
// is reached and kept for good, so the world is drawn without one, and its
// steps keep what they change with these records instead: each reads the
// state when it is made and sets it back when it goes.
#include <GL/gl.h>

#include <initializer_list>

// Whether each of up to six capabilities was on.
class kept_caps {
public:
    kept_caps(std::initializer_list<GLenum> caps);
    ~kept_caps();
    kept_caps(const kept_caps&) = delete;
    kept_caps& operator=(const kept_caps&) = delete;

private:
    GLenum caps_[6] = {};
    GLboolean on_[6] = {};
    int count_ = 0;
};

// The alpha test, on or off, with its function and reference.
class kept_alpha {
public:
    kept_alpha();
    ~kept_alpha();
    kept_alpha(const kept_alpha&) = delete;
    kept_alpha& operator=(const kept_alpha&) = delete;

private:
    GLboolean on_ = GL_FALSE;
    GLint func_ = GL_ALWAYS;
    GLfloat ref_ = 0.0f;
};
