// cairo for the PDF prints, loaded when the first print is made. cairo and the twenty libraries it
// brings (X11, fonts, images) are half of what the host loads; no start needs them.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

namespace cairoload {

// The functions of cairo the prints use, under their names without "cairo_".
struct CairoApi {
    decltype(&::cairo_clip) clip = nullptr;
    decltype(&::cairo_close_path) close_path = nullptr;
    decltype(&::cairo_create) create = nullptr;
    decltype(&::cairo_destroy) destroy = nullptr;
    decltype(&::cairo_fill) fill = nullptr;
    decltype(&::cairo_format_stride_for_width) format_stride_for_width = nullptr;
    decltype(&::cairo_image_surface_create_for_data) image_surface_create_for_data = nullptr;
    decltype(&::cairo_image_surface_get_height) image_surface_get_height = nullptr;
    decltype(&::cairo_image_surface_get_width) image_surface_get_width = nullptr;
    decltype(&::cairo_line_to) line_to = nullptr;
    decltype(&::cairo_move_to) move_to = nullptr;
    decltype(&::cairo_paint) paint = nullptr;
    decltype(&::cairo_pdf_surface_create_for_stream) pdf_surface_create_for_stream = nullptr;
    decltype(&::cairo_rectangle) rectangle = nullptr;
    decltype(&::cairo_rel_line_to) rel_line_to = nullptr;
    decltype(&::cairo_restore) restore = nullptr;
    decltype(&::cairo_rotate) rotate = nullptr;
    decltype(&::cairo_save) save = nullptr;
    decltype(&::cairo_scale) scale = nullptr;
    decltype(&::cairo_select_font_face) select_font_face = nullptr;
    decltype(&::cairo_set_fill_rule) set_fill_rule = nullptr;
    decltype(&::cairo_set_font_size) set_font_size = nullptr;
    decltype(&::cairo_set_line_cap) set_line_cap = nullptr;
    decltype(&::cairo_set_line_join) set_line_join = nullptr;
    decltype(&::cairo_set_line_width) set_line_width = nullptr;
    decltype(&::cairo_set_source_rgb) set_source_rgb = nullptr;
    decltype(&::cairo_set_source_rgba) set_source_rgba = nullptr;
    decltype(&::cairo_set_source_surface) set_source_surface = nullptr;
    decltype(&::cairo_show_page) show_page = nullptr;
    decltype(&::cairo_show_text) show_text = nullptr;
    decltype(&::cairo_status) status = nullptr;
    decltype(&::cairo_status_to_string) status_to_string = nullptr;
    decltype(&::cairo_stroke) stroke = nullptr;
    decltype(&::cairo_surface_destroy) surface_destroy = nullptr;
    decltype(&::cairo_surface_finish) surface_finish = nullptr;
    decltype(&::cairo_surface_status) surface_status = nullptr;
    decltype(&::cairo_text_extents) text_extents = nullptr;
    decltype(&::cairo_transform) transform = nullptr;
    decltype(&::cairo_translate) translate = nullptr;
};

// cairo, loaded on the first call and kept for good (its libraries allocate in their
// constructors); nullptr when it cannot be loaded, `why` then says why.
const CairoApi* cairoApi(std::string* why = nullptr);

} // namespace cairoload
