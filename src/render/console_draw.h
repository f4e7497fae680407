#pragma once
// Drawing the console's text model (console/console.h): the panel with its
// lines and cursor, and the frame-rate text, in the console's fonts.
//
// The fonts are made with FTGL from one TrueType file, a bitmap and a pixmap
// font at the console's font size; console_fonts_install hands the console
// the hooks that open, resize, measure and free them, and must run before
// console_init. A font that cannot be opened is reported once (stderr and
// d_log.txt) and the console then works without drawing text; so is a font
// file that is not a regular file or is larger than font_file_max_bytes.
#include <memory>
#include <vector>

class FTFont;

struct console_font_deleter {
    void operator()(FTFont* font) const;
};
using console_font = std::unique_ptr<FTFont, console_font_deleter>;

struct console_fonts_t {
    std::vector<unsigned char> face;  // the font file's bytes, shared by both fonts
    console_font bitmap;
    console_font pixmap;
};

// Never destroyed at process end: fonts left open must not outlive the font
// library's own statics. The console's release frees them.
extern console_fonts_t& console_fonts;

void console_fonts_install();

// Both need the overlay projection (pixels, origin lower left) to be set.
void console_draw();  // the panel, when inited and shown
void fps_draw();      // the frame-rate text, when the cvar show_fps is not 0

// A line in the console's bitmap font at pixel (x, y), in the current
// colour; nothing without a font.
void console_font_draw(int x, int y, const char* text);
// Its width in pixels, and the font's line height; 0 without a font.
float console_font_width(const char* text);
float console_font_line_height();
