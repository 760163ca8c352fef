// A PDF laid out with cairo and put in place through the atomic write.
#pragma once

#include "platform/Result.h"
#include "platform/cairoload/CairoApi.h"

#include <filesystem>
#include <functional>

namespace host::dxf {

// Paints the pages onto a context of a PDF whose pages are `widthPt` x `heightPt` points.
using PdfPainter = std::function<void(const cairoload::CairoApi& cairo, cairo_t* context)>;

// Lays out a PDF with `paint` (which draws and shows its pages) and replaces `path` with it
// atomically: cairo's bytes go straight into the staging file beside the target, so a print that
// fails (a full disk, a refused target, cairo's own refusal, no cairo at all) keeps the file that
// was there, and the error says why.
tvx::Status writePdfAtomically(const std::filesystem::path& path, double widthPt, double heightPt,
                               const PdfPainter& paint);

} // namespace host::dxf
