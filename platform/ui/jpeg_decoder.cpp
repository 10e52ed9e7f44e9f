/*
 * Decodes JPEG bytes from memory into an RGB QImage with libjpeg. A fatal library error becomes a
 * longjmp back into decodeJpeg, which then returns a null image together with the library's
 * message.
 */
#include "ui/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace ui {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return; jump back out of the decode instead of letting it exit the process.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void trapError(j_common_ptr info)
{
    // The cast works because err points at manager, the trap's first member, so the jump buffer
    // and the message buffer are reached through it.
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    std::longjmp(trap->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

}  // namespace

QImage decodeJpeg(const QByteArray& bytes, QString* error)
{
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = trapError;
    trap.manager.output_message = ignoreMessage;
    QImage image;
    // setjmp returns nonzero only when trapError jumps back. The decoder is released there and its
    // message handed over.
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        if (error)
            *error = QString::fromLocal8Bit(trap.message);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // RGB output gives three bytes per pixel, the layout Format_RGB888 uses, so each scanline is
    // read straight into its image row.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

}  // namespace ui
