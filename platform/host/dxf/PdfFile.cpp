// PDF prints written through the atomic write.
#include "platform/host/dxf/PdfFile.h"

#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/GroupReader.h"

#include <cerrno>
#include <string>
#include <string_view>

namespace host::dxf {
namespace {

// Where cairo's stream surface hands its bytes: the staging file's sink, and the first error it
// gave (cairo only learns that writing failed, not why).
struct PdfStream {
    const ContentSink* put = nullptr;
    int error = 0;
};

cairo_status_t writePdfBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* stream = static_cast<PdfStream*>(closure);
    if (stream->error == 0)
        stream->error =
            (*stream->put)(std::string_view(reinterpret_cast<const char*>(data), length));
    return stream->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

tvx::Status writePdfAtomically(const std::filesystem::path& path, double widthPt, double heightPt,
                               const PdfPainter& paint)
{
    std::string cairoMissing;
    const cairoload::CairoApi* const loaded = cairoload::cairoApi(&cairoMissing);
    if (!loaded)
        return tvx::Error{kErrorFile, "cannot write \"" + path.string() + "\": " + cairoMissing};
    const cairoload::CairoApi& cairo = *loaded;
    // What cairo itself refused (no room for a page, a drawing it could not take), as it says it.
    std::string refused;
    const tvx::Status written = writeFileAtomically(path, [&](const ContentSink& put) {
        PdfStream stream{&put};
        cairo_surface_t* surface =
            cairo.pdf_surface_create_for_stream(&writePdfBytes, &stream, widthPt, heightPt);
        cairo_status_t status = cairo.surface_status(surface);
        if (status == CAIRO_STATUS_SUCCESS) {
            cairo_t* context = cairo.create(surface);
            paint(cairo, context);
            // Drawing that cairo refused leaves its context in error: the pages are not whole.
            status = cairo.status(context);
            cairo.destroy(context);
            cairo.surface_finish(surface);
            if (status == CAIRO_STATUS_SUCCESS)
                status = cairo.surface_status(surface);
        }
        cairo.surface_destroy(surface);
        if (stream.error != 0)
            return stream.error;
        if (status != CAIRO_STATUS_SUCCESS) {
            refused = cairo.status_to_string(status);
            return EIO;
        }
        return 0;
    });
    if (!written && !refused.empty())
        return tvx::Error{kErrorFile, "cannot write \"" + path.string() + "\": " + refused};
    return written;
}

} // namespace host::dxf
