// The system clipboard for code that does not include Qt: one piece of content put on in
// several formats at once, and one format read back.
#pragma once

#include <string>
#include <vector>

namespace dduv {

// Bytes of one format, named by its MIME type.
struct TClipboardFormat {
    std::string MimeType;
    std::string Bytes;
};

// Replaces what the clipboard holds by Formats, all offered together. False, and the clipboard
// as it was, when the program has no clipboard (no GUI application, or not on its thread).
bool SetClipboardFormats(const std::vector<TClipboardFormat>& Formats);
// The bytes the clipboard holds under MimeType. False, with Bytes empty, when it holds none
// or there is no clipboard.
bool GetClipboardFormat(const std::string& MimeType, std::string& Bytes);

}  // namespace dduv
