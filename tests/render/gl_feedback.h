#pragma once
// What GL would have drawn, from its feedback mode: every polygon's corners,
// both ends of every line and where every bitmap was placed, in window
// coordinates with their texture coordinates.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "math/vector.h"

struct feedback_vertex {
    vector3 window;
    float s, t;
};

struct gl_feedback {
    int polygons = 0;
    int lines = 0;
    std::vector<std::vector<feedback_vertex>> corners;  // each polygon's vertices, in order
    std::vector<feedback_vertex> line_ends;              // both ends of every line
    std::vector<vector3> bitmaps;                        // raster position of every bitmap (one or more per glyph)
};

// Runs fn in feedback mode and reads back what it drew.
template <typename Fn>
gl_feedback feedback_of(Fn&& fn) {
    // GL_3D_COLOR_TEXTURE in RGBA mode: x, y, z, four colour and four
    // texture numbers per vertex.
    constexpr GLint vertex_size = 11;
    static std::vector<GLfloat> buffer(1 << 18);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    fn();
    const GLint n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer overflow";
    gl_feedback f;
    auto vertex = [&](GLint at) {
        return feedback_vertex{{buffer[at], buffer[at + 1], buffer[at + 2]}, buffer[at + 7], buffer[at + 8]};
    };
    for (GLint i = 0; i < n;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        switch (token) {
            case GL_POLYGON_TOKEN: {
                const GLint vertices = static_cast<GLint>(buffer[i++]);
                f.corners.emplace_back();
                for (GLint k = 0; k < vertices; ++k, i += vertex_size) f.corners.back().push_back(vertex(i));
                f.polygons++;
                break;
            }
            case GL_LINE_TOKEN:
            case GL_LINE_RESET_TOKEN:
                for (int k = 0; k < 2; ++k, i += vertex_size) f.line_ends.push_back(vertex(i));
                f.lines++;
                break;
            case GL_BITMAP_TOKEN:
                f.bitmaps.push_back(vertex(i).window);
                i += vertex_size;
                break;
            case GL_POINT_TOKEN:
            case GL_DRAW_PIXEL_TOKEN:
            case GL_COPY_PIXEL_TOKEN:
                i += vertex_size;
                break;
            case GL_PASS_THROUGH_TOKEN:
                i += 1;
                break;
            default:
                ADD_FAILURE() << "unknown feedback token " << token;
                return f;
        }
    }
    return f;
}
