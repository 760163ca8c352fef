// Loading cairo and looking up the functions the prints use.
#include "platform/cairoload/CairoApi.h"

#include <dlfcn.h>

#include <type_traits>

namespace cairoload {

namespace {

constexpr const char* kCairoLibrary = "libcairo.so.2";

struct Loaded {
    CairoApi api;
    bool ok = false;
    std::string why;
};

Loaded loadCairo()
{
    Loaded loaded;
    void* handle = ::dlopen(kCairoLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = ::dlerror();
        loaded.why = why ? why : std::string(kCairoLibrary) + " cannot be loaded";
        return loaded;
    }
    CairoApi& api = loaded.api;
    std::string missing;
    const auto take = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
        if (!function)
            missing = name;
        return function != nullptr;
    };
    bool found = true;
    found = found && take(api.clip, "cairo_clip");
    found = found && take(api.close_path, "cairo_close_path");
    found = found && take(api.create, "cairo_create");
    found = found && take(api.destroy, "cairo_destroy");
    found = found && take(api.fill, "cairo_fill");
    found = found && take(api.format_stride_for_width, "cairo_format_stride_for_width");
    found = found && take(api.image_surface_create_for_data, "cairo_image_surface_create_for_data");
    found = found && take(api.image_surface_get_height, "cairo_image_surface_get_height");
    found = found && take(api.image_surface_get_width, "cairo_image_surface_get_width");
    found = found && take(api.line_to, "cairo_line_to");
    found = found && take(api.move_to, "cairo_move_to");
    found = found && take(api.paint, "cairo_paint");
    found = found && take(api.pdf_surface_create_for_stream, "cairo_pdf_surface_create_for_stream");
    found = found && take(api.rectangle, "cairo_rectangle");
    found = found && take(api.rel_line_to, "cairo_rel_line_to");
    found = found && take(api.restore, "cairo_restore");
    found = found && take(api.rotate, "cairo_rotate");
    found = found && take(api.save, "cairo_save");
    found = found && take(api.scale, "cairo_scale");
    found = found && take(api.select_font_face, "cairo_select_font_face");
    found = found && take(api.set_fill_rule, "cairo_set_fill_rule");
    found = found && take(api.set_font_size, "cairo_set_font_size");
    found = found && take(api.set_line_cap, "cairo_set_line_cap");
    found = found && take(api.set_line_join, "cairo_set_line_join");
    found = found && take(api.set_line_width, "cairo_set_line_width");
    found = found && take(api.set_source_rgb, "cairo_set_source_rgb");
    found = found && take(api.set_source_rgba, "cairo_set_source_rgba");
    found = found && take(api.set_source_surface, "cairo_set_source_surface");
    found = found && take(api.show_page, "cairo_show_page");
    found = found && take(api.show_text, "cairo_show_text");
    found = found && take(api.status, "cairo_status");
    found = found && take(api.status_to_string, "cairo_status_to_string");
    found = found && take(api.stroke, "cairo_stroke");
    found = found && take(api.surface_destroy, "cairo_surface_destroy");
    found = found && take(api.surface_finish, "cairo_surface_finish");
    found = found && take(api.surface_status, "cairo_surface_status");
    found = found && take(api.text_extents, "cairo_text_extents");
    found = found && take(api.transform, "cairo_transform");
    found = found && take(api.translate, "cairo_translate");
    if (!found) {
        loaded.why = std::string(kCairoLibrary) + " has no " + missing;
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

} // namespace

const CairoApi* cairoApi(std::string* why)
{
    static const Loaded loaded = loadCairo();
    if (!loaded.ok && why)
        *why = loaded.why;
    return loaded.ok ? &loaded.api : nullptr;
}

} // namespace cairoload
